#include "fileio/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lanxi::fileio {
namespace {

std::string describe(int error) { return std::system_category().message(error); }

/// Owns a file descriptor so every early return closes it.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }
  /// Closes now and reports the result: a deferred write error can surface here.
  int close() {
    const int result = ::close(m_fd);
    m_fd = -1;
    return result;
  }

 private:
  int m_fd;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

/// A full sync: on macOS fsync only reaches the drive's cache, F_FULLFSYNC reaches the platter.
int full_sync(int fd) {
#ifdef __APPLE__
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
  return ::fsync(fd);
}

bool links_unsupported(int error) {
  return error == EPERM || error == EXDEV || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS ||
         error == EMLINK;
}

}  // namespace

std::optional<ReplaceFailure> replace_file(const std::filesystem::path& target, const std::filesystem::path& temp,
                                           std::string_view bytes) {
  if (auto failure = write_synced(temp, bytes)) return failure;
  return move_into_place(temp, target);
}

std::optional<ReplaceFailure> write_synced(const std::filesystem::path& temp, std::string_view bytes) {
  Descriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) return ReplaceFailure{ReplaceStep::create, describe(errno)};
  if (!write_all(file.get(), bytes)) return ReplaceFailure{ReplaceStep::write, describe(errno)};
  // A failed sync is never retried: the kernel may already have dropped the dirty
  // pages, so a second fsync could report success for data that is gone.
  if (full_sync(file.get()) != 0) return ReplaceFailure{ReplaceStep::sync, describe(errno)};
  if (file.close() != 0) return ReplaceFailure{ReplaceStep::write, describe(errno)};
  return std::nullopt;
}

std::optional<ReplaceFailure> move_into_place(const std::filesystem::path& temp, const std::filesystem::path& target) {
  if (::rename(temp.c_str(), target.c_str()) != 0) return ReplaceFailure{ReplaceStep::rename, describe(errno)};
  if (auto error = sync_directory(target.parent_path())) return ReplaceFailure{ReplaceStep::sync_directory, *error};
  return std::nullopt;
}

std::optional<std::string> snapshot_file(const std::filesystem::path& source, const std::filesystem::path& target,
                                         const std::filesystem::path& temp,
                                         std::optional<std::string_view> source_bytes) {
  ::unlink(temp.c_str());
  if (::link(source.c_str(), temp.c_str()) == 0) {
    if (::rename(temp.c_str(), target.c_str()) == 0) return std::nullopt;
    const int error = errno;
    ::unlink(temp.c_str());
    return describe(error);
  }
  if (!links_unsupported(errno)) return describe(errno);
  // No hard links here (FAT, some network shares): copy into a synced temporary file instead.
  ReadOutcome read;
  if (!source_bytes) {
    read = read_file(source);
    if (!read.error.empty()) return read.error;
    source_bytes = read.bytes;
  }
  Descriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) return describe(errno);
  if (!write_all(file.get(), *source_bytes) || full_sync(file.get()) != 0 || file.close() != 0) return describe(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return describe(errno);
  return std::nullopt;
}

std::optional<std::string> sync_directory(const std::filesystem::path& directory) {
  const auto& name = directory.empty() ? std::filesystem::path(".") : directory;
  Descriptor dir(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return describe(errno);
  if (full_sync(dir.get()) != 0) return describe(errno);
  return std::nullopt;
}

ReadOutcome read_file(const std::filesystem::path& path, size_t spare) {
  ReadOutcome outcome;
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    if (errno == ENOENT) {
      outcome.missing = true;
    } else {
      outcome.error = describe(errno);
    }
    return outcome;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    outcome.error = describe(errno);
    return outcome;
  }
  if (S_ISDIR(info.st_mode)) {
    outcome.error = describe(EISDIR);
    return outcome;
  }
  // Sized by the file, plus one byte so that reaching the end needs no second
  // allocation; a file that grows meanwhile makes the buffer grow.
  std::string& bytes = outcome.bytes;
  size_t length = 0;
  bytes.resize(static_cast<size_t>(info.st_size) + 1 + spare);
  for (;;) {
    if (bytes.size() - length <= spare) bytes.resize(bytes.size() * 2 + (1 << 16));
    const ssize_t count = ::read(file.get(), bytes.data() + length, bytes.size() - spare - length);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      outcome.error = describe(errno);
      bytes.clear();
      return outcome;
    }
    length += static_cast<size_t>(count);
  }
  bytes.resize(length);  // keeps the buffer, whose bytes past the text were never written: zeros
  return outcome;
}

std::optional<std::string> write_file(const std::filesystem::path& path, std::string_view bytes) {
  if (auto error = write_file_at(AT_FDCWD, path, bytes, true)) return error->message();
  return std::nullopt;
}

std::optional<std::error_code> write_file_at(int directory_fd, const std::filesystem::path& name,
                                             std::string_view bytes, bool follow_link) {
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
  const auto failed = [] { return std::error_code(errno, std::system_category()); };
  Descriptor file(::openat(directory_fd, name.c_str(), flags, 0666));
  if (!file.valid()) return failed();
  if (!write_all(file.get(), bytes)) return failed();
  if (file.close() != 0) return failed();
  return std::nullopt;
}

}  // namespace lanxi::fileio
