#pragma once
// The request and response that the services see: plain values, no socket and no
// HTTP library types, so every handler can be called directly from a test.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json_write.h"

namespace lanxi::server {

/// One header field; names compare without regard to case (RFC 9110, 5.1).
struct Header {
  std::string name;
  std::string value;
};

bool same_header_name(std::string_view a, std::string_view b);

struct Request {
  std::string method;  ///< "GET", "POST", …
  std::string path;    ///< the target before any "?", still percent-encoded
  std::string query;   ///< the target after the first "?", without it
  std::vector<Header> headers;
  std::string body;

  /// The first value of a header, or empty. @example header("x-holder") finds "X-Holder".
  std::string_view header(std::string_view name) const;
};

/// Builds a request from its target ("/a/b?x=1"), splitting path and query.
/// @example make_request("GET", "/api/files?x=1").query == "x=1"
Request make_request(std::string method, std::string_view target, std::vector<Header> headers = {},
                     std::string body = {});

struct Response {
  int status = 200;
  std::string content_type;  ///< empty for a response without a body
  std::vector<Header> headers;
  std::string body;

  Response& with_header(std::string name, std::string value) {
    headers.push_back({std::move(name), std::move(value)});
    return *this;
  }
  std::string_view header(std::string_view name) const;
};

/// A JSON answer built in code. @example json_response(201, json::Value{{"name", "x"}})
Response json_response(int status, const json::Value& value);

/// A JSON answer from text that is JSON already: a stored document, sent as it is on disk.
/// @example raw_json_response(200, R"({"format":"lanxi-kb"})")
Response raw_json_response(int status, std::string json);

/// The answer to every refused request: {"error": text} with a Chinese text.
/// @example error_response(401, "口令不对").body == R"({"error":"口令不对"})"
Response error_response(int status, std::string_view text);

/// The 503 of a request the server cannot serve now (its database unreachable or overloaded).
inline Response busy_response() { return error_response(503, "服务器正忙，请稍后再试"); }

}  // namespace lanxi::server
