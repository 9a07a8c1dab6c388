#pragma once
// Which service answers a request, with the checks every request passes first:
// CORS preflights and the refusals that need only the request's head.

#include <functional>
#include <optional>

#include "backup_service.h"
#include "cors.h"
#include "edit_service.h"
#include "message.h"

namespace lanxi::server {

class Router {
 public:
  /// Either service may be absent (switched off in the configuration). `ready` answers
  /// GET /healthz: whether the storage can serve requests now.
  Router(
      CorsPolicy cors, BackupService* backup, EditService* edit, std::function<bool()> ready = [] { return true; })
      : m_cors(std::move(cors)), m_backup(backup), m_edit(edit), m_ready(std::move(ready)) {}

  /// The final answer to a request from its head alone, or nullopt when its
  /// body should be read and the request handled. Called before any body byte
  /// is read, so a refused upload never occupies memory.
  std::optional<Response> screen(const Request& head) const;

  /// Where the I/O loop runs a request's handler.
  enum class Lane {
    event_loop,  ///< lock requests on leases in memory: they touch no file and wait for nothing
    leases,      ///< lock requests on a database: threads of their own, never queued behind saves
    workers,     ///< everything else, which may wait for disk syncs or large writes
  };
  Lane lane(const Request& head) const;

  /// The answer to a complete request.
  Response handle(const Request& request) const;

  /// A refusal made by the I/O loop (a body over the limit) with the CORS headers of
  /// the request's origin, so that a page can read why it was refused.
  Response decorated(const Request& head, Response refusal) const;

 private:
  std::optional<Response> screen_undecorated(const Request& head) const;

  CorsPolicy m_cors;
  BackupService* m_backup;
  EditService* m_edit;
  std::function<bool()> m_ready;
};

}  // namespace lanxi::server
