#include "commands/chosen_paths.h"

#include <sys/stat.h>

#include <algorithm>

#include "json/json_check.h"
#include "json/json_write.h"

namespace lanxi::commands {

std::optional<FolderIdentity> folder_identity(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.empty() ? "." : path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderIdentity{info.st_dev, info.st_ino};
}

void ChosenPaths::admit(DialogKind kind, const std::string& page_text, const std::filesystem::path& native) {
  if (has_parent_segment(page_text)) return;
  struct stat info {};
  const bool was_link = ::lstat(native.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  ChosenFile file{native, folder_identity(native.parent_path()), was_link};
  std::lock_guard lock(m_mutex);
  m_paths.insert_or_assign({kind, page_text}, std::move(file));
}

std::optional<ChosenFile> ChosenPaths::find(DialogKind kind, const std::string& page_text) const {
  std::lock_guard lock(m_mutex);
  auto found = m_paths.find({kind, page_text});
  if (found == m_paths.end()) return std::nullopt;
  return found->second;
}

bool has_parent_segment(const std::string& path) {
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

Result<Answer> dialog_answer(ChosenPaths& chosen, DialogKind kind, bool multiple,
                             const std::vector<PickedFile>& files) {
  for (const PickedFile& file : files) {
    if (!file.page_text || !json::is_valid_utf8(*file.page_text)) {
      return fail("文件名「" + file.display_name + "」不是有效的 UTF-8 文字，请先给文件改名。");
    }
  }
  if (files.empty()) return Answer::null();
  json::Value paths = json::Value::array();
  for (const PickedFile& file : files) {
    chosen.admit(kind, *file.page_text, file.native);
    paths.push_back(*file.page_text);
  }
  if (!multiple) return Answer::text(*files.front().page_text);
  return Answer::json(json::write(paths));
}

}  // namespace lanxi::commands
