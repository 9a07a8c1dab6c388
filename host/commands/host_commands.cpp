#include "commands/host_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr const char* folder_changed = "所选文件夹在选定之后被移走或换掉了，没有写入；请重新选择保存位置";
constexpr const char* became_link = "所选文件在选定之后被换成了符号链接，没有写入；请重新选择保存位置";

/// The file behind a path the page sent: only a text that a dialog of `kind` answered.
Result<ChosenFile> chosen_file(const ChosenPaths& chosen, DialogKind kind, const std::string& path) {
  if (has_parent_segment(path)) return fail(parent_segment);
  auto file = chosen.find(kind, path);
  if (!file) return fail(not_chosen);
  return std::move(*file);
}

/// Owns an open folder.
class OpenFolder {
 public:
  explicit OpenFolder(const fs::path& path)
      : m_fd(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int fd() const { return m_fd; }
  std::optional<FolderIdentity> identity() const {
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) return std::nullopt;
    return FolderIdentity{info.st_dev, info.st_ino};
  }

 private:
  int m_fd;
};

Result<Answer> read_text_file(const ChosenPaths& chosen, const std::string& path_text) {
  auto file = chosen_file(chosen, DialogKind::open, path_text);
  if (!file) return fail("读取文件失败：" + file.message());
  auto outcome = fileio::read_file(file.value().native);
  if (outcome.missing) outcome.error = std::system_category().message(ENOENT);
  if (outcome.error.empty() && !json::is_valid_utf8(outcome.bytes)) outcome.error = "内容不是有效的 UTF-8 文本";
  if (!outcome.error.empty()) return fail("读取文件失败：" + outcome.error);
  return Answer::text(std::move(outcome.bytes));
}

/// Writes where the save dialog pointed, and only there: in the folder it pointed
/// into (refused when another folder now stands at that path), never through a
/// link that was put at the file's name after the dialog answered.
Result<Answer> write_text_file(const ChosenPaths& chosen, const std::string& path_text, const std::string& text) {
  auto chosen_path = chosen_file(chosen, DialogKind::save, path_text);
  if (!chosen_path) return fail("写入文件失败：" + chosen_path.message());
  const ChosenFile& file = chosen_path.value();
  const fs::path folder = file.native.parent_path();
  if (!file.folder && !folder.empty()) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return fail("创建文件目录失败：" + error.message());
  }
  const OpenFolder open_folder(folder);
  const auto identity = open_folder.identity();
  if (!identity) return fail("写入文件失败：" + std::system_category().message(errno));
  if (file.folder && *identity != *file.folder) return fail(std::string("写入文件失败：") + folder_changed);
  if (auto error = fileio::write_file_at(open_folder.fd(), file.native.filename(), text, file.was_link)) {
    if (*error == std::errc::too_many_symbolic_link_levels) return fail(std::string("写入文件失败：") + became_link);
    return fail("写入文件失败：" + error->message());
  }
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
