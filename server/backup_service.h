#pragma once
// The backup service: weekly uploads of a whole notebook and the download of
// the newest one, per application version and platform family.
//
//   POST {base}/upload/{version}/{platform}   X-Backup-Token, X-Backup-ID, body = exchange file
//        → 200 {"name": "20261201T100000000Z-<id>.json"}
//   GET  {base}/latest/{version}/{platform}?token=…
//        → 200 the newest stored document, or 404 {"error"}
//
// Every backup token has a space of its own, {directory}/spaces/{token_name}/, and
// nothing of one space is ever seen through another token. Uploads live in
// {space}/{version}/{platform}/, named by arrival time and upload id, so names sort
// by age and a retried id is found again.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "backup_store.h"
#include "clock.h"
#include "config.h"
#include "message.h"
#include "tokens.h"

namespace lanxi::server {

struct BackupSettings {
  std::string base_path = "/lanxip-backup";
  std::filesystem::path directory;  ///< the folder store's, when no `store` is given
  BackupLimits limits;
  BackupStore* store = nullptr;  ///< where uploads are kept; a FolderBackupStore over `directory` when null
};

class BackupService {
 public:
  BackupService(BackupSettings settings, const TokenSet& tokens, const Clock& clock);

  /// True when the path lies under the base path.
  bool owns(std::string_view path) const;

  /// The refusal of a request from its head alone (route, method, token, version,
  /// platform, upload id), before any body is read or any upload is touched.
  std::optional<Response> screen(const Request& head) const;

  Response handle(const Request& request);

  /// Makes the store ready at start. Answers the lines the operator should read
  /// (counts, never a token).
  std::vector<std::string> prepare() const;

 private:
  struct Route {
    bool upload;
    BackupPlace place;
  };
  std::variant<Response, Route> route(const Request& head) const;
  Response upload(const Request& request, const Route& route);
  Response latest(const Route& route);

  BackupSettings m_settings;
  const TokenSet& m_tokens;
  const Clock& m_clock;
  std::unique_ptr<BackupStore> m_own_store;
  BackupStore& m_store;
};

}  // namespace lanxi::server
