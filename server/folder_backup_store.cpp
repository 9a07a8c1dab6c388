#include "folder_backup_store.h"

#include <algorithm>

#include "fileio/atomic_file.h"
#include "storage.h"

namespace lanxi::server {
namespace {

namespace fs = std::filesystem;

/// The folder's uploads, newest first.
std::vector<std::string> uploads_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (is_upload_name(name)) names.push_back(std::move(name));
  }
  std::sort(names.rbegin(), names.rend());
  return names;
}

/// The subfolders of `folder` whose names pass `keep`, sorted.
template <class Keep>
std::vector<fs::path> folders_in(const fs::path& folder, Keep keep) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error) && keep(it->path().filename().string())) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::uint64_t size_of(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : size;
}

/// What a space holds: the versions with at least one upload, and the bytes of all uploads.
struct SpaceUse {
  std::vector<std::string> versions;
  std::uint64_t bytes = 0;
};

SpaceUse use_of(const fs::path& space) {
  SpaceUse use;
  for (const auto& version : version_folders(space)) {
    bool any = false;
    for (const char* platform : {"pc", "app"}) {
      for (const auto& name : uploads_in(version / platform)) {
        use.bytes += size_of(version / platform / name);
        any = true;
      }
    }
    if (any) use.versions.push_back(version.filename().string());
  }
  return use;
}

/// Moves `from` to `to`, merging into folders that exist already. An upload of the
/// same name on both sides is the same upload; the old copy stays. False when
/// anything stayed behind.
bool move_merging(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (!fs::exists(to, error)) {
    fs::rename(from, to, error);
    return !error;
  }
  if (!fs::is_directory(from, error) || !fs::is_directory(to, error)) return false;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  bool all_moved = !error;
  for (const auto& entry : entries) all_moved = move_merging(entry, to / entry.filename()) && all_moved;
  if (all_moved) fs::remove(from, error);
  return all_moved && !error;
}

}  // namespace

std::vector<fs::path> version_folders(const fs::path& folder) { return folders_in(folder, is_version_segment); }

UploadAnswer FolderBackupStore::store(const BackupPlace& place, const std::string& id, std::string_view body,
                                      const BackupLimits& limits, std::chrono::system_clock::time_point at) {
  const fs::path folder = place_folder(place);
  // One upload at a time per space, so that two of them cannot both pass its limits.
  KeyedMutex::Guard guard(m_spaces, place.space);

  std::vector<std::string> stored = uploads_in(folder);
  for (const auto& name : stored) {
    // A retry whose first answer was lost: the upload is already here.
    if (upload_id_of(name) == id) return {StoreOutcome::done, name};
  }
  const SpaceUse use = use_of(space_folder(place.space));
  const bool new_version = std::find(use.versions.begin(), use.versions.end(), place.version) == use.versions.end();
  if (new_version && use.versions.size() >= limits.versions) return {StoreOutcome::over_versions, {}};
  // The uploads that this one rotates away free their bytes.
  std::uint64_t freed = 0;
  for (size_t i = backups_kept - 1; i < stored.size(); ++i) freed += size_of(folder / stored[i]);
  const std::uint64_t kept = use.bytes > freed ? use.bytes - freed : 0;
  if (kept + body.size() > limits.space_bytes) return {StoreOutcome::over_bytes, {}};

  const std::string name = upload_name(at, stored.empty() ? std::string_view() : stored.front(), id);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || store_atomically(folder / name, body)) return {StoreOutcome::failed, {}};
  // Only now that the new upload is durable may the oldest ones go.
  stored.insert(stored.begin(), name);
  for (size_t i = backups_kept; i < stored.size(); ++i) fs::remove(folder / stored[i], error);
  return {StoreOutcome::done, name};
}

LatestAnswer FolderBackupStore::latest(const BackupPlace& place) {
  KeyedMutex::Guard guard(m_spaces, place.space);
  const auto stored = uploads_in(place_folder(place));
  if (stored.empty()) return {StoreOutcome::missing, {}};
  auto read = fileio::read_file(place_folder(place) / stored.front());
  if (!read.error.empty() || read.missing) return {StoreOutcome::failed, {}};
  return {StoreOutcome::done, std::move(read.bytes)};
}

std::vector<std::string> FolderBackupStore::names(const BackupPlace& place) { return uploads_in(place_folder(place)); }

std::optional<std::string> FolderBackupStore::move_shared_layout(const TokenSet& tokens) const {
  // Before spaces, every token's uploads lay in {directory}/{version}/{platform}/.
  const auto shared = version_folders(m_directory);
  if (shared.empty()) return std::nullopt;
  const std::string where = "备份目录 " + m_directory.string() + " 里有 " + std::to_string(shared.size()) +
                            " 个旧布局（各口令共用）的版本文件夹";
  const auto spaces = tokens.names();
  if (spaces.size() != 1) {
    return where + "，口令文件里有 " + std::to_string(spaces.size()) +
           " 个 backup 口令，分不清归谁，已原样保留（哪个口令都取不到）；请把它们移到所属口令的 spaces/{空间名}/ "
           "下再重启";
  }
  const fs::path space = space_folder(spaces.front());
  fs::create_directories(space);
  bool all_moved = true;
  for (const auto& version : shared) all_moved = move_merging(version, space / version.filename()) && all_moved;
  fileio::sync_directory(space);
  fileio::sync_directory(m_directory);
  return where + "，已移入唯一 backup 口令的空间" + (all_moved ? "" : "；有些文件没能移动，留在原处");
}

std::vector<std::string> FolderBackupStore::prepare(const TokenSet& tokens, const BackupLimits& limits) {
  std::vector<std::string> notes;
  fs::create_directories(m_directory / "spaces");
  if (auto moved = move_shared_layout(tokens)) notes.push_back(*moved);

  std::vector<std::string> spaces;
  for (const auto& space :
       folders_in(m_directory / "spaces", [](const std::string& name) { return !is_hidden_name(name); })) {
    for (const auto& version : version_folders(space)) {
      for (const char* platform : {"pc", "app"}) remove_leftover_temps(version / platform);
    }
    spaces.push_back(space.filename().string());
  }
  notes.push_back(backup_summary(tokens, limits, spaces, "文件留在磁盘上"));
  return notes;
}

}  // namespace lanxi::server
