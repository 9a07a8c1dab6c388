#pragma once
// The desktop data file: store.json with its backup store.json.bak, written so
// that a crash or a full disk never leaves a half-written data file behind.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lanxi::store {

/// Where the application keeps its per-user data: the platform's application-data
/// directory (asked afresh on every call) joined with the application identifier.
struct AppDataLocation {
  std::function<Result<std::filesystem::path>()> platform_data_home;
  std::string identifier;
};

Result<std::filesystem::path> data_dir(const AppDataLocation& app);
Result<std::filesystem::path> store_path(const AppDataLocation& app);
Result<std::filesystem::path> backup_path(const AppDataLocation& app);

/// The file's UTF-8 text; nullopt when it does not exist; a message otherwise.
Result<std::optional<std::string>> read_if_exists(const std::filesystem::path& path);

Result<std::optional<std::string>> load_store(const AppDataLocation& app);
Result<std::optional<std::string>> load_store_backup(const AppDataLocation& app);

/// Stores `json` byte for byte as store.json, keeping the previous valid file as
/// store.json.bak and a previous damaged one as store.json.damaged-{UTC time}.
/// `readable_past_end`: how many bytes of `json`'s buffer follow it (see json::is_valid_json).
Status save_store(const AppDataLocation& app, std::string_view json, size_t readable_past_end = 0);

}  // namespace lanxi::store
