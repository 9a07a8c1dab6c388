#pragma once
// The backup service: weekly uploads of a whole notebook and the download of
// the newest one, per application version and platform family.
//
//   POST {base}/upload/{version}/{platform}   X-Backup-Token, X-Backup-ID, body = exchange file
//        → 200 {"name": "20261201T100000000Z-<id>.json"}
//   GET  {base}/latest/{version}/{platform}?token=…
//        → 200 the newest stored document, or 404 {"error"}
//
// Uploads live in {directory}/{version}/{platform}/, named by arrival time and
// upload id, so names sort by age and a retried id is found again.

#include <filesystem>
#include <optional>
#include <string>

#include "clock.h"
#include "keyed_mutex.h"
#include "message.h"
#include "tokens.h"

namespace lanxi::server {

struct BackupSettings {
  std::string base_path = "/lanxip-backup";
  std::filesystem::path directory;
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

  /// Clears temporaries that a crash left behind; called once at start.
  void remove_leftovers() const;

 private:
  Response upload(const Request& request, const std::string& version, const std::string& platform);
  Response latest(const std::string& version, const std::string& platform);
  std::filesystem::path folder(const std::string& version, const std::string& platform) const;

  BackupSettings m_settings;
  const TokenSet& m_tokens;
  const Clock& m_clock;
  KeyedMutex m_folders;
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
