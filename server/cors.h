#pragma once
// Cross-origin access for the browser build: only the configured origins may
// call, and their preflight admits the custom headers of both services.

#include <optional>
#include <string>
#include <vector>

#include "message.h"

namespace lanxi::server {

class CorsPolicy {
 public:
  /// @example CorsPolicy({"https://app.example"}) admits exactly that origin.
  explicit CorsPolicy(std::vector<std::string> origins) : m_origins(std::move(origins)) {}

  /// The answer to a preflight (an OPTIONS with Origin and
  /// Access-Control-Request-Method): 204 for an allowed origin, 403 otherwise;
  /// nullopt when the request is not a preflight.
  std::optional<Response> preflight(const Request& request) const;

  /// Lets an allowed origin read the answer; other origins get no CORS headers,
  /// so the browser keeps the answer from them.
  void decorate(const Request& request, Response& response) const;

 private:
  bool allows(std::string_view origin) const;

  std::vector<std::string> m_origins;
};

}  // namespace lanxi::server
