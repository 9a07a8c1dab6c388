#include "store/store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <future>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "fileio/atomic_file.h"
#include "json/json_check.h"

namespace lanxi::store {
namespace fs = std::filesystem;

Result<fs::path> data_dir(const AppDataLocation& app) {
  auto home = app.platform_data_home();
  if (!home) return fail("找不到应用数据目录：" + home.message());
  fs::path dir = home.value() / app.identifier;
  std::error_code error;
  fs::create_directories(dir, error);  // mode 0777 before the umask
  if (error) return fail("创建应用数据目录失败：" + error.message());
  return dir;
}

namespace {

constexpr const char* store_name = "store.json";
constexpr const char* backup_name = "store.json.bak";

}  // namespace

Result<fs::path> store_path(const AppDataLocation& app) {
  auto dir = data_dir(app);
  if (!dir) return dir.failure();
  return dir.value() / store_name;
}

Result<fs::path> backup_path(const AppDataLocation& app) {
  auto dir = data_dir(app);
  if (!dir) return dir.failure();
  return dir.value() / backup_name;
}

Result<std::optional<std::string>> read_if_exists(const fs::path& path) {
  auto outcome = fileio::read_file(path);
  if (outcome.missing) return std::optional<std::string>();
  if (outcome.error.empty() && !json::is_valid_utf8(outcome.bytes)) outcome.error = "内容不是有效的 UTF-8 文本";
  if (!outcome.error.empty()) return fail("读取 " + path.string() + " 失败：" + outcome.error);
  return std::optional<std::string>(std::move(outcome.bytes));
}

Result<std::optional<std::string>> load_store(const AppDataLocation& app) {
  auto path = store_path(app);
  if (!path) return path.failure();
  return read_if_exists(path.value());
}

Result<std::optional<std::string>> load_store_backup(const AppDataLocation& app) {
  auto path = backup_path(app);
  if (!path) return path.failure();
  return read_if_exists(path.value());
}

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr const char* damaged_prefix = "store.json.damaged-";
constexpr size_t damaged_copies_kept = 5;

/// The text without a leading UTF-8 byte-order mark, which a text editor may add
/// and which RFC 8259 lets a reader ignore.
std::string_view without_byte_order_mark(std::string_view text) {
  return text.substr(0, byte_order_mark.size()) == byte_order_mark ? text.substr(byte_order_mark.size()) : text;
}

/// What a save finds where store.json is, and so what becomes of it.
struct CurrentFile {
  enum class State {
    none,     ///< missing, empty or unreadable: nothing to keep, and the rename reports what is in the way
    valid,    ///< becomes the backup
    damaged,  ///< bytes that are not JSON: never the backup (it would overwrite the last good one), kept aside instead
  };
  State state = State::none;
  std::optional<std::string> bytes;  ///< nullopt: a valid file left as this process's last save left it, not read
};

/// Who a file is on disk. Any write to it changes its size or its change time, and
/// a replacement its inode, so an unchanged identity means no one has written it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modified_ns = 0;
  long long changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  const auto ns = [](const timespec& time) { return time.tv_sec * 1'000'000'000LL + time.tv_nsec; };
  return FileIdentity{info.st_dev, info.st_ino, info.st_size, ns(info.st_mtim), ns(info.st_ctim)};
}

/// The data file each save of this process put in place, by path. While it keeps
/// that identity it still holds the text that save checked, so the next save need
/// neither read nor check a whole notebook again to know it is a valid backup.
class SavedFiles {
 public:
  void remember(const fs::path& path) {
    const auto identity = identity_of(path);
    std::lock_guard lock(m_mutex);
    if (identity) {
      m_saved[path.string()] = *identity;
    } else {
      m_saved.erase(path.string());
    }
  }
  void forget(const fs::path& path) {
    std::lock_guard lock(m_mutex);
    m_saved.erase(path.string());
  }
  bool unchanged(const fs::path& path) {
    const auto identity = identity_of(path);
    std::lock_guard lock(m_mutex);
    const auto found = m_saved.find(path.string());
    return identity && found != m_saved.end() && found->second == *identity;
  }

 private:
  std::mutex m_mutex;
  std::map<std::string, FileIdentity> m_saved;
};

SavedFiles saved_files;

/// What a read of the current file finds in it.
CurrentFile judge_current(const fs::path& current) {
  // Read with the check's padding behind it, so the check takes the bytes where they lie.
  auto read = fileio::read_file(current, json::padding);
  if (read.missing || !read.error.empty() || read.bytes.empty()) return {};
  const bool valid =
      json::is_valid_json(without_byte_order_mark(read.bytes), read.bytes.capacity() - read.bytes.size());
  return {valid ? CurrentFile::State::valid : CurrentFile::State::damaged, std::move(read.bytes)};
}

/// The UTC time as it names a kept copy: 20260102T030405.123Z, so names sort by time.
std::string utc_stamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
  std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis));
  return text;
}

/// The kept copies of damaged data files, oldest first.
std::vector<fs::path> damaged_copies(const fs::path& dir) {
  std::vector<fs::path> copies;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    if (entry.path().filename().string().rfind(damaged_prefix, 0) == 0) copies.push_back(entry.path());
  }
  std::sort(copies.begin(), copies.end());
  return copies;
}

/// Keeps a damaged store.json's bytes as store.json.damaged-{UTC time} before the
/// save replaces it, so that a person can still recover what it held; the newest
/// few copies are kept. A copy equal to the newest kept one is not made twice (an
/// earlier save kept it and then failed).
Status keep_damaged(const fs::path& current, const fs::path& dir, const std::string& bytes) {
  auto copies = damaged_copies(dir);
  if (!copies.empty() && fileio::read_file(copies.back()).bytes == bytes) return Done{};
  const std::string stamp = utc_stamp();
  fs::path copy = dir / (damaged_prefix + stamp);
  for (int n = 2; fs::exists(copy); ++n) copy = dir / (damaged_prefix + stamp + "-" + std::to_string(n));
  if (auto error = fileio::snapshot_file(current, copy, dir / "store.json.damaged.tmp", bytes)) {
    return fail("保留损坏的数据文件失败：" + *error);
  }
  copies.push_back(copy);
  std::error_code ignored;
  for (size_t i = 0; i + damaged_copies_kept < copies.size(); ++i) fs::remove(copies[i], ignored);
  return Done{};
}

Status back_up(const fs::path& current, const fs::path& backup, const std::optional<std::string>& current_text) {
  fs::path temp = backup;
  temp += ".tmp";
  if (auto error = fileio::snapshot_file(current, backup, temp, current_text)) return fail("备份旧数据失败：" + *error);
  return Done{};
}

std::string replace_message(const fileio::ReplaceFailure& failure) {
  switch (failure.step) {
    case fileio::ReplaceStep::create:
      return "创建临时数据文件失败：" + failure.reason;
    case fileio::ReplaceStep::write:
      return "写入临时数据文件失败：" + failure.reason;
    case fileio::ReplaceStep::sync:
      return "同步临时数据文件失败：" + failure.reason;
    case fileio::ReplaceStep::rename:
      return "替换数据文件失败：" + failure.reason;
    case fileio::ReplaceStep::sync_directory:
      return "同步数据目录失败：" + failure.reason;
  }
  return failure.reason;
}

}  // namespace

Status save_store(const AppDataLocation& app, std::string_view json, size_t readable_past_end) {
  // The new text is checked while the folder is found and it is written to the
  // temporary file, which only takes its place once the check has passed; a refused
  // text leaves no file behind, and its refusal comes before any other failure.
  const std::shared_future<bool> checked = std::async(
      std::launch::async, [json, readable_past_end] { return json::is_valid_json(json, readable_past_end); });
  const auto refusal = [&checked, json]() -> std::optional<Status> {
    if (checked.get()) return std::nullopt;
    return fail("拒绝保存非法 JSON：" + json::json_fault(json).value_or("无法解析"));
  };
  // Found once: the data file, its backup and the temporary file all lie in it.
  const auto dir = data_dir(app);
  if (!dir) {
    if (auto refused = refusal()) return *refused;
    return dir.failure();
  }
  const fs::path current = dir.value() / store_name;
  const fs::path backup = dir.value() / backup_name;
  // Judging the current file is a full read and parse, unless this process saved it
  // and no one has written it since (a stat); it only decides whether it becomes the
  // backup or is kept aside, so a read runs beside the rest of the save until then.
  const bool saved_here = saved_files.unchanged(current);
  auto judged = saved_here ? std::future<CurrentFile>()
                           : std::async(std::launch::async, [&current] { return judge_current(current); });

  // The new text is made durable first; the backup and the rename follow, so at every
  // moment store.json and store.json.bak are each a complete old or new file.
  const fs::path temp = dir.value() / "store.json.tmp";
  const auto written = fileio::write_synced(temp, json);
  if (auto refused = refusal()) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return *refused;
  }
  if (written) return fail(replace_message(*written));
  const CurrentFile found = saved_here ? CurrentFile{CurrentFile::State::valid, std::nullopt} : judged.get();
  if (found.state == CurrentFile::State::valid) {
    if (auto status = back_up(current, backup, found.bytes); !status) return status;
  } else if (found.state == CurrentFile::State::damaged) {
    if (auto status = keep_damaged(current, dir.value(), *found.bytes); !status) return status;
  }
  const auto moved = fileio::move_into_place(temp, current);
  if (moved) {
    saved_files.forget(current);
    return fail(replace_message(*moved));
  }
  saved_files.remember(current);
  return Done{};
}

}  // namespace lanxi::store
