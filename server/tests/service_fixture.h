#pragma once
// Shared set-up of the handler tests: a fresh data folder, a clock the test
// moves, the accepted tokens and short-hands for requests.

#include <simdjson.h>

#include <string>
#include <vector>

#include "clock.h"
#include "message.h"
#include "test_files.h"
#include "tokens.h"

namespace lanxi::server::testing {

inline constexpr const char* backup_token = "lanxibk-0123456789abcdef0123456789abcdef";
inline constexpr const char* edit_token = "edit-token-for-tests-0001";

/// A small exchange file with `live` live records and `deleted` tombstones.
inline std::string exchange_file(int live = 1, int deleted = 0, const std::string& note = "x") {
  std::string json = R"({"format":"lanxi-kb","version":1,"records":[)";
  for (int i = 0; i < live + deleted; ++i) {
    if (i > 0) json += ',';
    json += R"({"content":")" + note + std::to_string(i) + R"(","shu":7)";
    if (i >= live) json += R"(,"deleted_at":"2026-10-24T12:00:00.000Z")";
    json += '}';
  }
  return json + "]}";
}

/// A field of a JSON answer as text ("" when absent; objects and numbers minified).
/// @example field(R"({"lock":{"holder":"a#1"}})", "/lock/holder") == "a#1"
inline std::string field(const std::string& json, const char* pointer) {
  simdjson::dom::parser parser;
  simdjson::dom::element value;
  if (parser.parse(json).at_pointer(pointer).get(value) != simdjson::SUCCESS) return "";
  std::string_view text;
  if (value.get_string().get(text) == simdjson::SUCCESS) return std::string(text);
  return simdjson::minify(value);
}

inline Request request(std::string method, std::string_view target, std::vector<Header> headers = {},
                       std::string body = {}) {
  return make_request(std::move(method), target, std::move(headers), std::move(body));
}

}  // namespace lanxi::server::testing
