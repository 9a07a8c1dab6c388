#include "cors.h"

#include <algorithm>

namespace lanxi::server {

bool CorsPolicy::allows(std::string_view origin) const {
  return !origin.empty() && std::find(m_origins.begin(), m_origins.end(), origin) != m_origins.end();
}

std::optional<Response> CorsPolicy::preflight(const Request& request) const {
  if (request.method != "OPTIONS" || request.header("Origin").empty() ||
      request.header("Access-Control-Request-Method").empty()) {
    return std::nullopt;
  }
  if (!allows(request.header("Origin"))) return error_response(403, "这个网页来源不允许访问");
  Response response;
  response.status = 204;
  response.with_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE")
      .with_header("Access-Control-Allow-Headers", "Content-Type, X-Backup-Token, X-Backup-ID, X-Edit-Token, X-Holder")
      .with_header("Access-Control-Max-Age", "600");
  decorate(request, response);
  return response;
}

void CorsPolicy::decorate(const Request& request, Response& response) const {
  const std::string_view origin = request.header("Origin");
  if (!allows(origin)) return;
  response.with_header("Access-Control-Allow-Origin", std::string(origin)).with_header("Vary", "Origin");
}

}  // namespace lanxi::server
