#pragma once
// Uploads in a data folder: {directory}/spaces/{space}/{version}/{platform}/{name},
// each written through a synced temporary and renamed, one upload at a time per space.

#include <filesystem>

#include "backup_store.h"
#include "keyed_mutex.h"

namespace lanxi::server {

class FolderBackupStore final : public BackupStore {
 public:
  explicit FolderBackupStore(std::filesystem::path directory) : m_directory(std::move(directory)) {}

  UploadAnswer store(const BackupPlace& place, const std::string& id, std::string_view body, const BackupLimits& limits,
                     std::chrono::system_clock::time_point at) override;
  LatestAnswer latest(const BackupPlace& place) override;
  std::vector<std::string> names(const BackupPlace& place) override;
  /// Also moves uploads of the layout before spaces into the space of the only token
  /// and clears temporaries a crash left behind.
  std::vector<std::string> prepare(const TokenSet& tokens, const BackupLimits& limits) override;

  /// The folder of a space. @example space_folder(token_name(t)) == directory / "spaces" / token_name(t)
  std::filesystem::path space_folder(const std::string& space) const { return m_directory / "spaces" / space; }
  std::filesystem::path place_folder(const BackupPlace& place) const {
    return space_folder(place.space) / place.version / place.platform;
  }

 private:
  std::optional<std::string> move_shared_layout(const TokenSet& tokens) const;

  std::filesystem::path m_directory;
  KeyedMutex m_spaces;
};

/// The version folders of a folder, sorted.
std::vector<std::filesystem::path> version_folders(const std::filesystem::path& folder);

}  // namespace lanxi::server
