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
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "clock.h"
#include "config.h"
#include "keyed_mutex.h"
#include "message.h"
#include "tokens.h"

namespace lanxi::server {

struct BackupSettings {
  std::string base_path = "/lanxip-backup";
  std::filesystem::path directory;
  BackupLimits limits;
};

/// How many uploads are kept per version and platform (the settings page promises 30).
inline constexpr size_t backups_kept = 30;

class BackupService {
 public:
  BackupService(BackupSettings settings, const TokenSet& tokens, const Clock& clock);

  /// True when the path lies under the base path.
  bool owns(std::string_view path) const;

  /// The refusal of a request from its head alone (route, method, token, version,
  /// platform, upload id), before any body is read or any file is touched.
  std::optional<Response> screen(const Request& head) const;

  Response handle(const Request& request);

  /// Makes the folders ready at start: moves uploads of the layout before spaces
  /// into the space of the only token, clears temporaries a crash left behind.
  /// Answers the lines the operator should read (counts, never a token).
  std::vector<std::string> prepare() const;

  /// The folder of a token's space. @example space_folder(token_name(t)) == directory / "spaces" / token_name(t)
  std::filesystem::path space_folder(const std::string& space) const;

 private:
  struct Route {
    bool upload;
    std::string version;
    std::string platform;
    std::string space;  ///< the caller's token_name
  };
  std::variant<Response, Route> route(const Request& head) const;
  Response upload(const Request& request, const Route& route);
  Response latest(const Route& route);
  /// The 507 refusal when storing `bytes` more would pass the space's limits.
  std::optional<Response> over_limits(const Route& route, const std::vector<std::string>& stored,
                                      std::uint64_t bytes) const;
  std::optional<std::string> move_shared_layout() const;

  BackupSettings m_settings;
  const TokenSet& m_tokens;
  const Clock& m_clock;
  KeyedMutex m_spaces;
};

/// "v" and a version: digits in up to four dotted parts, an optional "-" tag.
/// @example is_version_segment("v1.1.0") holds; "1.1.0", "v1..0" and "v.." do not.
bool is_version_segment(std::string_view segment);

/// The two platform families. @example is_platform_segment("pc") holds; "ios" does not.
bool is_platform_segment(std::string_view segment);

/// An upload id as clients make them: 1–64 of lowercase letters, digits and "-".
/// @example is_upload_id("3fa2c0ffee") holds; "../x" does not.
bool is_upload_id(std::string_view id);

}  // namespace lanxi::server
