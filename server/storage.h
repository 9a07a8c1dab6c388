#pragma once
// How both services put a file on disk: through a hidden temporary beside it,
// synced and renamed (the shared atomic-write code), so a crash at any moment
// leaves the old file or the new one, never a torn one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lanxi::server {

/// The hidden temporary that stands in for `target` while it is written.
/// @example temp_path_for("/d/notes.json") == "/d/.notes.json.tmp"
std::filesystem::path temp_path_for(const std::filesystem::path& target);

/// True for names that are temporaries (or anything else hidden), never listed.
bool is_hidden_name(std::string_view name);

/// Writes `bytes` to `target` atomically and durably; the error text otherwise.
std::optional<std::string> store_atomically(const std::filesystem::path& target, std::string_view bytes);

/// Removes temporaries that a crash left in `directory` (a no-op when it does not exist).
void remove_leftover_temps(const std::filesystem::path& directory);

/// 16 random bytes as 32 lowercase hexadecimal digits.
std::string random_hex_id();

}  // namespace lanxi::server
