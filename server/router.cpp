#include "router.h"

namespace lanxi::server {
namespace {

/// The readiness answer for a load balancer: no token, no detail.
constexpr std::string_view health_path = "/healthz";

}  // namespace

std::optional<Response> Router::screen_undecorated(const Request& head) const {
  if (head.path == health_path) {
    if (head.method != "GET" && head.method != "HEAD") return error_response(405, "不支持这个请求方法");
    return std::nullopt;
  }
  if (m_backup && m_backup->owns(head.path)) return m_backup->screen(head);
  if (m_edit) return m_edit->screen(head);
  return error_response(404, "没有这个地址");
}

std::optional<Response> Router::screen(const Request& head) const {
  if (auto preflight = m_cors.preflight(head)) return preflight;
  auto refusal = screen_undecorated(head);
  if (refusal) m_cors.decorate(head, *refusal);
  return refusal;
}

Router::Lane Router::lane(const Request& head) const {
  if (!m_edit || (m_backup && m_backup->owns(head.path)) || !m_edit->is_lease(head)) return Lane::workers;
  return m_edit->leases_in_memory() ? Lane::event_loop : Lane::leases;
}

Response Router::handle(const Request& request) const {
  if (auto refusal = screen(request)) return *refusal;
  Response response = request.path == health_path
                          ? (m_ready() ? json_response(200, json::Value{{"ok", true}}) : busy_response())
                      : (m_backup && m_backup->owns(request.path)) ? m_backup->handle(request)
                                                                   : m_edit->handle(request);
  m_cors.decorate(request, response);
  return response;
}

Response Router::decorated(const Request& head, Response refusal) const {
  m_cors.decorate(head, refusal);
  return refusal;
}

}  // namespace lanxi::server
