#pragma once
// The file paths that the host's own open and save dialogs returned in this
// process. The file commands accept no others, so a page cannot name arbitrary files.

#include <filesystem>
#include <mutex>
#include <set>

namespace lanxi::commands {

class ChosenPaths {
 public:
  void admit(const std::filesystem::path& path);
  bool admitted(const std::filesystem::path& path) const;

 private:
  static std::filesystem::path normal_form(const std::filesystem::path& path);

  mutable std::mutex m_mutex;  // dialogs admit on the main loop, commands check on the worker
  std::set<std::filesystem::path> m_paths;
};

}  // namespace lanxi::commands
