#include "commands/chosen_paths.h"

namespace lanxi::commands {

std::filesystem::path ChosenPaths::normal_form(const std::filesystem::path& path) { return path.lexically_normal(); }

void ChosenPaths::admit(const std::filesystem::path& path) {
  std::lock_guard lock(m_mutex);
  m_paths.insert(normal_form(path));
}

bool ChosenPaths::admitted(const std::filesystem::path& path) const {
  std::lock_guard lock(m_mutex);
  return m_paths.count(normal_form(path)) != 0;
}

}  // namespace lanxi::commands
