/*
 * Keeps each editable file as JSON on disk and answers edits against its current content.
 * Operations that read or change a file hold that name's guard in m_files; a save then checks
 * existence, lease and tag in that order before it replaces the file and refreshes the cache.
 * Leases sit in m_leases and are taken and released without the guard. The cache has its own
 * mutex, taken inside the guard and held just for map access. prepare makes the folders that the
 * other methods write into.
 */
#include "folder_edit_store.h"

#include <openssl/sha.h>
#include <sys/stat.h>

#include <algorithm>

#include "exchange_shape.h"
#include "fileio/atomic_file.h"
#include "storage.h"
#include "text.h"

namespace lanxi::server {
namespace {

namespace fs = std::filesystem;

// Whole seconds are widened to 64 bits before the multiplication; 1 s and 5 ns give 1000000005.
std::int64_t mtime_ns_of(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

bool is_file_name(std::string_view name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string etag_of(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  ::SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  // The length is passed explicitly because a digest may contain zero bytes, where a C string
  // would end.
  return hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

void FolderEditStore::prepare() {
  fs::create_directories(m_directory / "files");
  fs::create_directories(m_directory / "recycle");
  // Only this folder is swept: files enter recycle by rename, not through a temporary.
  remove_leftover_temps(m_directory / "files");
}

bool FolderEditStore::exists(const std::string& name) const {
  std::error_code error;
  return fs::is_regular_file(file_path(name), error);
}

std::optional<LeaseView> FolderEditStore::view(const std::optional<Lease>& lease) const {
  if (!lease) return std::nullopt;
  const auto now = m_clock.steady();
  // Leases expire on the steady clock, which has no calendar date, so the time left is added to
  // the wall clock: 90 s left at 12:00:00 shows as 12:01:30. Setting the wall clock shifts the
  // time shown, not the lease's length.
  const auto expires_at =
      m_clock.wall() + std::chrono::duration_cast<std::chrono::system_clock::duration>(lease->expires - now);
  return LeaseView{lease->holder, iso_utc(expires_at)};
}

std::optional<LeaseView> FolderEditStore::live_lease(const std::string& name) const {
  return view(m_leases.live(name, m_clock.steady()));
}

std::optional<FolderEditStore::Cached> FolderEditStore::describe(const std::string& name) {
  struct stat info {};
  if (::stat(file_path(name).c_str(), &info) != 0) return std::nullopt;
  {
    // This lock must end with the block, since remember locks the same non-recursive mutex further
    // down.
    std::lock_guard lock(m_cache_mutex);
    const auto found = m_cache.find(name);
    if (found != m_cache.end() && found->second.size == info.st_size && found->second.mtime_ns == mtime_ns_of(info)) {
      return found->second;
    }
  }
  // Changed outside the server, or not seen since the start: read it once.
  const auto read = fileio::read_file(file_path(name));
  if (read.missing || !read.error.empty()) return std::nullopt;
  const auto shape = check_exchange_shape(read.bytes);
  // Content that fails the shape check still gets a tag and counts 0 records, so the file stays
  // listed and can be replaced by a save.
  remember(name, etag_of(read.bytes), shape ? shape.value().live_records : 0);
  std::lock_guard lock(m_cache_mutex);
  return m_cache[name];
}

void FolderEditStore::remember(const std::string& name, const std::string& etag, size_t live_records) {
  // Callers write first: the size and time taken here must be those of the new file, or the next
  // describe would miss the cache and read it again.
  struct stat info {};
  if (::stat(file_path(name).c_str(), &info) != 0) return;
  const auto modified = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(mtime_ns_of(info))));
  std::lock_guard lock(m_cache_mutex);
  m_cache[name] = Cached{etag, live_records, iso_utc(modified), info.st_size, mtime_ns_of(info)};
}

FileList FolderEditStore::list() {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(m_directory / "files", error), end; !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    if (!file.ends_with(".json")) continue;
    // Drops the 5 characters of ".json"; a file named just ".json" leaves an empty name, which
    // is_file_name refuses.
    std::string name = file.substr(0, file.size() - 5);
    if (is_file_name(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  FileList answer;
  for (const auto& name : names) {
    // Guarded file by file, so a long listing does not block edits to other names, and the answer
    // is not one snapshot of the folder.
    KeyedMutex::Guard guard(m_files, name);
    const auto described = describe(name);
    if (!described) continue;  // deleted meanwhile
    answer.files.push_back({name, described->live_records, described->updated_at, live_lease(name)});
  }
  return answer;
}

EditAnswer FolderEditStore::create(const std::string& name, std::string_view content, size_t live_records) {
  KeyedMutex::Guard guard(m_files, name);
  if (exists(name)) return {EditOutcome::exists};
  // take_lease holds no guard, so a lease can be entered just after remove forgot the old one; it
  // must not bar the new file.
  m_leases.forget(name);
  if (store_atomically(file_path(name), content)) return {EditOutcome::failed};
  remember(name, etag_of(content), live_records);
  return {};
}

FileRead FolderEditStore::read(const std::string& name) {
  KeyedMutex::Guard guard(m_files, name);
  auto bytes = fileio::read_file(file_path(name));
  if (bytes.missing) return {StoreOutcome::missing};
  if (!bytes.error.empty()) return {StoreOutcome::failed};
  // Hashed from the very bytes returned, not taken from the cache, so tag and content match.
  std::string etag = etag_of(bytes.bytes);
  return {StoreOutcome::done, std::move(bytes.bytes), std::move(etag), live_lease(name)};
}

EditAnswer FolderEditStore::save(const std::string& name, const std::string& holder, const std::string& etag,
                                 std::string_view content, size_t live_records) {
  KeyedMutex::Guard guard(m_files, name);
  const auto current = describe(name);
  if (!current) return {EditOutcome::missing};
  // Leases are atomic in their own table; a lock taken while a save is being written
  // is simply later than that save, and the etag keeps the holder from overwriting it.
  if (const auto lease = m_leases.barring(name, holder, m_clock.steady())) {
    return {EditOutcome::barred, {}, view(lease)};
  }
  // Of two saves that both start from tag A, the first to write different content changes the tag,
  // and the second ends here.
  if (etag != current->etag) return {EditOutcome::stale};
  if (store_atomically(file_path(name), content)) return {EditOutcome::failed};
  std::string saved = etag_of(content);
  remember(name, saved, live_records);
  return {EditOutcome::done, std::move(saved)};
}

EditAnswer FolderEditStore::remove(const std::string& name, const std::string& holder) {
  KeyedMutex::Guard guard(m_files, name);
  if (!exists(name)) return {EditOutcome::missing};
  if (const auto lease = m_leases.barring(name, holder, m_clock.steady())) {
    return {EditOutcome::barred, {}, view(lease)};
  }
  // Recycled copies keep the time of deletion; a number keeps two deletions in one millisecond apart.
  const fs::path recycle = m_directory / "recycle";
  std::string stamp = iso_utc(m_clock.wall());
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  fs::path target = recycle / (name + "." + stamp + ".json");
  std::error_code error;
  // Renaming onto an existing file would replace it, so a free name is sought first: the second
  // copy gets "-2", the third "-3". The guard keeps deletions of the same name from picking one
  // target.
  for (int n = 2; fs::exists(target, error); ++n) {
    target = recycle / (name + "." + stamp + "-" + std::to_string(n) + ".json");
  }
  fs::rename(file_path(name), target, error);
  if (error) return {EditOutcome::failed};
  // The rename changed an entry in both folders, so both are synced before the deletion counts as
  // done.
  if (fileio::sync_directory(recycle) || fileio::sync_directory(file_path(name).parent_path())) {
    return {EditOutcome::failed};
  }
  m_leases.forget(name);
  std::lock_guard lock(m_cache_mutex);
  m_cache.erase(name);
  return {};
}

EditAnswer FolderEditStore::take_lease(const std::string& name, const std::string& holder) {
  if (!exists(name)) return {EditOutcome::missing};
  const auto answer = m_leases.take(name, holder, m_clock.steady());
  if (answer.outcome == LeaseOutcome::held_by_other) return {EditOutcome::barred, {}, view(answer.lease)};
  return {EditOutcome::done, {}, view(answer.lease)};
}

// Existence is not checked, so a lease can still be given back after its file is gone.
EditAnswer FolderEditStore::release_lease(const std::string& name, const std::string& holder) {
  const auto answer = m_leases.release(name, holder, m_clock.steady());
  if (answer.outcome == LeaseOutcome::held_by_other) return {EditOutcome::barred, {}, view(answer.lease)};
  return {};
}

}  // namespace lanxi::server
