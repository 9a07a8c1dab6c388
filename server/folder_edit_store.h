#pragma once
// Editing files in a data folder: {directory}/files/{name}.json, deleted ones in
// {directory}/recycle/, leases in this process's memory on its steady clock.

#include <filesystem>
#include <map>
#include <mutex>

#include "clock.h"
#include "edit_store.h"
#include "keyed_mutex.h"
#include "lease_table.h"

namespace lanxi::server {

class FolderEditStore final : public EditStore {
 public:
  FolderEditStore(std::filesystem::path directory, std::chrono::seconds lease, const Clock& clock)
      : m_directory(std::move(directory)), m_clock(clock), m_leases(lease) {}

  FileList list() override;
  EditAnswer create(const std::string& name, std::string_view content, size_t live_records) override;
  FileRead read(const std::string& name) override;
  EditAnswer save(const std::string& name, const std::string& holder, const std::string& etag, std::string_view content,
                  size_t live_records) override;
  EditAnswer remove(const std::string& name, const std::string& holder) override;
  EditAnswer take_lease(const std::string& name, const std::string& holder) override;
  EditAnswer release_lease(const std::string& name, const std::string& holder) override;
  bool leases_in_memory() const override { return true; }
  void prepare() override;

  std::filesystem::path file_path(const std::string& name) const { return m_directory / "files" / (name + ".json"); }

 private:
  struct Cached {
    std::string etag;
    size_t live_records = 0;
    std::string updated_at;
    std::int64_t size = -1;
    std::int64_t mtime_ns = 0;
  };

  bool exists(const std::string& name) const;
  /// The file's tag, count and time, from the cache while the file is unchanged; call under the file's guard.
  std::optional<Cached> describe(const std::string& name);
  void remember(const std::string& name, const std::string& etag, size_t live_records);
  std::optional<LeaseView> view(const std::optional<Lease>& lease) const;
  std::optional<LeaseView> live_lease(const std::string& name) const;

  std::filesystem::path m_directory;
  const Clock& m_clock;
  LeaseTable m_leases;
  KeyedMutex m_files;
  std::mutex m_cache_mutex;
  std::map<std::string, Cached> m_cache;
};

/// A file's version tag: the SHA-256 of its bytes, so it changes exactly when they do.
/// @example etag_of("{}") == "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a"
std::string etag_of(std::string_view bytes);

/// The file-name rule: 1–64 of ASCII letters, digits, "_" and "-".
/// @example is_file_name("notes_2026-10") holds; "", "a b", "笔记", "../x" and 65 × "a" do not.
bool is_file_name(std::string_view name);

}  // namespace lanxi::server
