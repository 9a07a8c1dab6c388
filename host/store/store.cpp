#include "store/store.h"

#include <future>
#include <system_error>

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

Result<fs::path> store_path(const AppDataLocation& app) {
  auto dir = data_dir(app);
  if (!dir) return dir.failure();
  return dir.value() / "store.json";
}

Result<fs::path> backup_path(const AppDataLocation& app) {
  auto dir = data_dir(app);
  if (!dir) return dir.failure();
  return dir.value() / "store.json.bak";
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

/// The current file's text when it is readable and valid JSON, the one case in
/// which it becomes the backup. A damaged file is never copied: it would
/// overwrite the last good backup.
std::optional<std::string> backup_worthy_text(const Result<fs::path>& current) {
  if (!current) return std::nullopt;
  auto text = read_if_exists(current.value());
  if (!text || !text.value() || !json::is_valid_json(*text.value())) return std::nullopt;
  return std::move(*text.value());
}

Status back_up(const fs::path& current, const fs::path& backup, const std::string& current_text) {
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

Status save_store(const AppDataLocation& app, std::string_view json) {
  // Judging the current file is a full read and parse; it only decides whether
  // the backup is made, so it runs beside the rest of the save until then.
  auto current_text = std::async(std::launch::async, [&app] { return backup_worthy_text(store_path(app)); });
  if (!json::is_valid_json(json)) return fail("拒绝保存非法 JSON：" + json::json_fault(json).value_or("无法解析"));
  auto current = store_path(app);
  if (!current) return current.failure();
  auto backup = backup_path(app);
  if (!backup) return backup.failure();
  auto dir = data_dir(app);
  if (!dir) return dir.failure();

  // The new text is made durable first; the backup and the rename follow, so at
  // every moment store.json and store.json.bak are each a complete old or new file.
  const fs::path temp = dir.value() / "store.json.tmp";
  if (auto failure = fileio::write_synced(temp, json)) return fail(replace_message(*failure));
  if (const auto text = current_text.get()) {
    if (auto status = back_up(current.value(), backup.value(), *text); !status) return status;
  }
  if (auto failure = fileio::move_into_place(temp, current.value())) return fail(replace_message(*failure));
  return Done{};
}

}  // namespace lanxi::store
