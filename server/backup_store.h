#pragma once
// Where the backup service keeps uploads: a data folder (the default) or a shared
// database. The service decides what a request means; a store keeps the uploads of
// each space, version and platform, and applies a space's limits and the rotation
// in the same step as it stores, so that no two uploads both pass the limits.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config.h"
#include "tokens.h"

namespace lanxi::server {

/// How many uploads are kept per version and platform (the settings page promises 30).
inline constexpr size_t backups_kept = 30;

/// One version and platform of one space (a token_name).
struct BackupPlace {
  std::string space;
  std::string version;
  std::string platform;
};

/// Why a store could not do what was asked.
enum class StoreOutcome {
  done,
  over_versions,  ///< a new version beyond the space's number of versions
  over_bytes,     ///< the space's bytes would pass its limit
  missing,
  failed,       ///< a storage error (500)
  unavailable,  ///< the database cannot be reached or is overloaded (503)
};

struct UploadAnswer {
  UploadAnswer(StoreOutcome outcome = StoreOutcome::done, std::string name = {})
      : outcome(outcome), name(std::move(name)) {}
  StoreOutcome outcome;
  std::string name;  ///< the stored upload's name, also when the id was stored already
};

struct LatestAnswer {
  LatestAnswer(StoreOutcome outcome = StoreOutcome::done, std::string body = {})
      : outcome(outcome), body(std::move(body)) {}
  StoreOutcome outcome;  ///< missing when nothing is stored
  std::string body;
};

class BackupStore {
 public:
  virtual ~BackupStore() = default;

  /// Stores `body` as the upload `id` unless an upload of that id is stored already in
  /// the place, whose name is answered then. A new upload is named by `at`, kept later
  /// than the place's newest, and the place keeps its newest backups_kept.
  virtual UploadAnswer store(const BackupPlace& place, const std::string& id, std::string_view body,
                             const BackupLimits& limits, std::chrono::system_clock::time_point at) = 0;

  /// The newest upload of a place.
  virtual LatestAnswer latest(const BackupPlace& place) = 0;

  /// The names of a place's uploads, newest first.
  virtual std::vector<std::string> names(const BackupPlace& place) = 0;

  /// Makes the store ready at start; answers notes for the operator (counts, never a token).
  virtual std::vector<std::string> prepare(const TokenSet& tokens, const BackupLimits& limits) = 0;
};

/// The arrival stamp of an upload name, in a form that sorts by time.
/// @example upload_stamp(2026-12-01T10:00:00.123Z) == "20261201T100000123Z"
std::string upload_stamp(std::chrono::system_clock::time_point at);

/// The name of a new upload: arrival `at`, but later than `newest` (a stored name) even
/// when the clock stands still or steps back. @example upload_name(t, "", "ab") == "20261201T100000123Z-ab.json"
std::string upload_name(std::chrono::system_clock::time_point at, std::string_view newest, std::string_view id);

/// A stored upload's name: "{stamp}-{id}.json". @example is_upload_name("20261201T100000123Z-ab.json") holds
bool is_upload_name(std::string_view name);

/// The upload id within a stored name. @example upload_id_of("20261201T100000123Z-ab.json") == "ab"
std::string upload_id_of(std::string_view name);

/// An upload id as clients make them: 1–64 of lowercase letters, digits and "-".
/// @example is_upload_id("3fa2c0ffee") holds; "../x" does not.
bool is_upload_id(std::string_view id);

/// "v" and a version: digits in up to four dotted parts, an optional "-" tag.
/// @example is_version_segment("v1.1.0") holds; "1.1.0", "v1..0" and "v.." do not.
bool is_version_segment(std::string_view segment);

/// The two platform families. @example is_platform_segment("pc") holds; "ios" does not.
bool is_platform_segment(std::string_view segment);

/// The start note of the backup service: tokens, spaces and limits, and how many of the
/// `stored` spaces have no token any more (their uploads stay, as `kept` says).
std::string backup_summary(const TokenSet& tokens, const BackupLimits& limits, const std::vector<std::string>& stored,
                           std::string_view kept);

/// A limit as the operator wrote it, in the largest unit that states it. @example size_text(2ull << 30) == "2 GB"
std::string size_text(std::uint64_t bytes);

}  // namespace lanxi::server
