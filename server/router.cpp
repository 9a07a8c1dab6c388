#include "router.h"

namespace lanxi::server {

std::optional<Response> Router::screen_undecorated(const Request& head) const {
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

bool Router::is_quick(const Request& head) const {
  return m_edit && !(m_backup && m_backup->owns(head.path)) && m_edit->is_quick(head);
}

Response Router::handle(const Request& request) const {
  if (auto refusal = screen(request)) return *refusal;
  Response response = (m_backup && m_backup->owns(request.path)) ? m_backup->handle(request) : m_edit->handle(request);
  m_cors.decorate(request, response);
  return response;
}

Response Router::decorated(const Request& head, Response refusal) const {
  m_cors.decorate(head, refusal);
  return refusal;
}

}  // namespace lanxi::server
