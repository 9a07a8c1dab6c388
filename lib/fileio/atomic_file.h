#pragma once
// Durable whole-file replacement: write a temporary file, sync it, rename it
// over the target, then sync the directory so the rename survives a power cut.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace lanxi::fileio {

/// The step of a replacement that failed; callers map it to their own message.
enum class ReplaceStep { create, write, sync, rename, sync_directory };

struct ReplaceFailure {
  ReplaceStep step;
  std::string reason;  ///< the operating system's description
};

/// Replaces `target` with `bytes` through `temp` (same directory): write_synced
/// then move_into_place. On failure `target` still holds its previous content;
/// `temp` may remain.
std::optional<ReplaceFailure> replace_file(const std::filesystem::path& target, const std::filesystem::path& temp,
                                           std::string_view bytes);

/// Creates or truncates `temp`, writes `bytes` and syncs them to stable storage.
std::optional<ReplaceFailure> write_synced(const std::filesystem::path& temp, std::string_view bytes);

/// Renames a synced `temp` onto `target`, then syncs the directory.
std::optional<ReplaceFailure> move_into_place(const std::filesystem::path& temp, const std::filesystem::path& target);

/// Makes `target` an exact copy of `source` without ever exposing a partial
/// `target`: a hard link to `source` under `temp` renamed onto `target`, or,
/// where links are not supported, `source_bytes` (read from `source` when not
/// given) written through `temp`. The directory is not synced here; the caller's
/// next replace_file does it.
std::optional<std::string> snapshot_file(const std::filesystem::path& source, const std::filesystem::path& target,
                                         const std::filesystem::path& temp,
                                         std::optional<std::string_view> source_bytes = std::nullopt);

/// Flushes a directory's entries (new names, renames) to stable storage.
std::optional<std::string> sync_directory(const std::filesystem::path& directory);

/// Reads a whole file; nullopt in `missing` when it does not exist.
struct ReadOutcome {
  bool missing = false;
  std::string bytes;
  std::string error;  ///< empty on success
};
/// The file is read straight into `bytes`, whose buffer also holds `spare` zero
/// bytes past the end (its capacity), so that a reader that looks past the end
/// of a text (the JSON check) can take it as it is, without a copy.
ReadOutcome read_file(const std::filesystem::path& path, size_t spare = 0);

/// Writes a whole file in place (create or truncate), without syncing.
std::optional<std::string> write_file(const std::filesystem::path& path, std::string_view bytes);

/// write_file for the entry `name` of the open folder `directory_fd`; unless
/// `follow_link`, a symbolic link at `name` is refused (ELOOP), never followed.
std::optional<std::error_code> write_file_at(int directory_fd, const std::filesystem::path& name,
                                             std::string_view bytes, bool follow_link);

}  // namespace lanxi::fileio
