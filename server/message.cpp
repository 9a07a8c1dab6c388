#include "message.h"

namespace lanxi::server {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view find_header(const std::vector<Header>& headers, std::string_view name) {
  for (const auto& header : headers) {
    if (same_header_name(header.name, name)) return header.value;
  }
  return {};
}

}  // namespace

bool same_header_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Request::header(std::string_view name) const { return find_header(headers, name); }

std::string_view Response::header(std::string_view name) const { return find_header(headers, name); }

Request make_request(std::string method, std::string_view target, std::vector<Header> headers, std::string body) {
  Request request;
  request.method = std::move(method);
  const auto mark = target.find('?');
  request.path = std::string(target.substr(0, mark));
  if (mark != std::string_view::npos) request.query = std::string(target.substr(mark + 1));
  request.headers = std::move(headers);
  request.body = std::move(body);
  return request;
}

Response raw_json_response(int status, std::string json) {
  Response response;
  response.status = status;
  response.content_type = "application/json; charset=utf-8";
  response.body = std::move(json);
  response.with_header("Cache-Control", "no-store");
  return response;
}

Response json_response(int status, const json::Value& value) { return raw_json_response(status, json::write(value)); }

Response error_response(int status, std::string_view text) {
  return json_response(status, json::Value{{"error", text}});
}

}  // namespace lanxi::server
