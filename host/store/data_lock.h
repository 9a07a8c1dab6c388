#pragma once
// One process at a time per data directory: two copies saving together would
// trample each other's store.json.tmp. The lock is advisory (flock) and lasts as
// long as its holder, so a crashed copy never leaves it behind.

#include "store/store.h"

namespace lanxi::store {

class DataDirLock {
 public:
  /// Takes the data directory's lock without waiting. When the directory cannot be
  /// resolved or opened, nothing is held and nothing is busy: the commands report that.
  static DataDirLock take(const AppDataLocation& app);

  DataDirLock(DataDirLock&& other) noexcept;
  DataDirLock& operator=(DataDirLock&& other) noexcept;
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  ~DataDirLock();

  /// Whether another process holds the lock.
  bool busy() const { return m_busy; }
  bool held() const { return m_fd >= 0; }

 private:
  DataDirLock(int fd, bool busy) : m_fd(fd), m_busy(busy) {}

  int m_fd;
  bool m_busy;
};

}  // namespace lanxi::store
