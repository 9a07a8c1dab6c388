#pragma once
// Where the editing service keeps its files, their etags, the recycle area and the
// leases: a data folder with leases in this process's memory (the default), or a
// shared database, so that several instances agree on every lease and etag. The
// service checks requests and bodies; a store applies each change atomically.

#include <optional>
#include <string>
#include <vector>

#include "backup_store.h"

namespace lanxi::server {

/// A live lease as the page sees it.
struct LeaseView {
  std::string holder;
  std::string expires_at;  ///< ISO 8601 UTC with milliseconds
};

struct FileEntry {
  std::string name;
  size_t records = 0;
  std::string updated_at;
  std::optional<LeaseView> lease;
};

struct FileList {
  StoreOutcome outcome = StoreOutcome::done;
  std::vector<FileEntry> files;  ///< sorted by name
};

struct FileRead {
  FileRead(StoreOutcome outcome = StoreOutcome::done, std::string content = {}, std::string etag = {},
           std::optional<LeaseView> lease = {})
      : outcome(outcome), content(std::move(content)), etag(std::move(etag)), lease(std::move(lease)) {}
  StoreOutcome outcome;  ///< missing when there is no such file
  std::string content;
  std::string etag;
  std::optional<LeaseView> lease;
};

enum class EditOutcome {
  done,
  missing,      ///< no such file
  exists,       ///< a file of that name exists already
  barred,       ///< another holder's lease is live; `lease` names it
  stale,        ///< the etag is not the file's
  failed,       ///< a storage error (500)
  unavailable,  ///< the database cannot be reached or is overloaded (503)
};

struct EditAnswer {
  EditAnswer(EditOutcome outcome = EditOutcome::done, std::string etag = {}, std::optional<LeaseView> lease = {})
      : outcome(outcome), etag(std::move(etag)), lease(std::move(lease)) {}
  EditOutcome outcome;
  std::string etag;                ///< a saved file's new etag
  std::optional<LeaseView> lease;  ///< the lease after a take, or the one that bars the caller
};

class EditStore {
 public:
  virtual ~EditStore() = default;

  virtual FileList list() = 0;
  /// Creates a file that does not exist yet; a lease left from a deleted file of the same name goes.
  virtual EditAnswer create(const std::string& name, std::string_view content, size_t live_records) = 0;
  virtual FileRead read(const std::string& name) = 0;
  /// Replaces the content when `etag` is the file's and no other holder's lease is live.
  virtual EditAnswer save(const std::string& name, const std::string& holder, const std::string& etag,
                          std::string_view content, size_t live_records) = 0;
  /// Moves the file to the recycle area unless another holder's lease is live (an empty
  /// holder is barred by any live lease).
  virtual EditAnswer remove(const std::string& name, const std::string& holder) = 0;
  /// Takes a free lease or renews the holder's own.
  virtual EditAnswer take_lease(const std::string& name, const std::string& holder) = 0;
  /// Releases the lease, only for its holder; a free one is released already.
  virtual EditAnswer release_lease(const std::string& name, const std::string& holder) = 0;

  /// True when leases live in this process's memory, so lease requests never wait for
  /// disk or network and may run on the I/O threads.
  virtual bool leases_in_memory() const = 0;

  /// Makes the store ready at start (folders, leftovers of a crash).
  virtual void prepare() = 0;
};

}  // namespace lanxi::server
