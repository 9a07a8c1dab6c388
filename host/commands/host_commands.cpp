#include "commands/host_commands.h"

#include <system_error>

#include "fileio/atomic_file.h"
#include "json/json_check.h"

namespace lanxi::commands {
namespace fs = std::filesystem;
namespace {

constexpr const char* not_chosen = "该路径不是刚在文件对话框中选定的文件";
constexpr const char* parent_segment = "路径中不能含有“..”";

Result<Answer> text_or_null(Result<std::optional<std::string>> loaded) {
  if (!loaded) return loaded.failure();
  if (!loaded.value()) return Answer::null();
  return Answer::text(std::move(*loaded.value()));
}

/// The file behind a path the page sent: only a text that a dialog of `kind` answered.
Result<fs::path> chosen_file(const ChosenPaths& chosen, DialogKind kind, const std::string& path) {
  if (has_parent_segment(path)) return fail(parent_segment);
  auto native = chosen.find(kind, path);
  if (!native) return fail(not_chosen);
  return *native;
}

Result<Answer> read_text_file(const ChosenPaths& chosen, const std::string& path_text) {
  auto path = chosen_file(chosen, DialogKind::open, path_text);
  if (!path) return fail("读取文件失败：" + path.message());
  auto outcome = fileio::read_file(path.value());
  if (outcome.missing) outcome.error = std::system_category().message(ENOENT);
  if (outcome.error.empty() && !json::is_valid_utf8(outcome.bytes)) outcome.error = "内容不是有效的 UTF-8 文本";
  if (!outcome.error.empty()) return fail("读取文件失败：" + outcome.error);
  return Answer::text(std::move(outcome.bytes));
}

Result<Answer> write_text_file(const ChosenPaths& chosen, const std::string& path_text, const std::string& text) {
  auto chosen_path = chosen_file(chosen, DialogKind::save, path_text);
  if (!chosen_path) return fail("写入文件失败：" + chosen_path.message());
  const fs::path& path = chosen_path.value();
  if (path.has_parent_path()) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) return fail("创建文件目录失败：" + error.message());
  }
  if (auto error = fileio::write_file(path, text)) return fail("写入文件失败：" + *error);
  return Answer::null();
}

}  // namespace

void add_host_commands(CommandTable& table, store::AppDataLocation location, const ChosenPaths& chosen) {
  table.add_sync("load_store", {}, [location](const Arguments&) { return text_or_null(store::load_store(location)); });
  table.add_sync("load_store_backup", {},
                 [location](const Arguments&) { return text_or_null(store::load_store_backup(location)); });
  table.add_sync("save_store", {{"json", ValueKind::text}}, [location](const Arguments& args) -> Result<Answer> {
    const std::string& json = args.at("json").text;
    auto saved = store::save_store(location, json, json.capacity() - json.size());
    if (!saved) return saved.failure();
    return Answer::null();
  });
  table.add_sync("read_text_file", {{"path", ValueKind::text}},
                 [&chosen](const Arguments& args) { return read_text_file(chosen, args.at("path").text); });
  table.add_sync(
      "write_text_file", {{"path", ValueKind::text}, {"text", ValueKind::text}},
      [&chosen](const Arguments& args) { return write_text_file(chosen, args.at("path").text, args.at("text").text); });
}

}  // namespace lanxi::commands
