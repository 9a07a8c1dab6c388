#include "store/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace lanxi::store {

DataDirLock DataDirLock::take(const AppDataLocation& app) {
  auto dir = data_dir(app);
  if (!dir) return {-1, false};
  // The directory itself carries the lock, so no lock file is left among the data.
  const int fd = ::open(dir.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {-1, false};
  int status;
  do {
    status = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  if (status == 0) return {fd, false};
  const bool busy = errno == EWOULDBLOCK;
  ::close(fd);
  return {-1, busy};
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_busy(other.m_busy) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
    m_busy = other.m_busy;
  }
  return *this;
}

DataDirLock::~DataDirLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing the last descriptor releases the lock
}

}  // namespace lanxi::store
