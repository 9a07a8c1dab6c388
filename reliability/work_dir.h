#pragma once
// A fresh folder for one run of a suite: under $LANXI_RELIABILITY_DIR when set,
// else the system's temporary folder; removed when the run ends.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace lanxi::reliability {

class WorkDir {
 public:
  explicit WorkDir(const char* name) {
    const char* base = std::getenv("LANXI_RELIABILITY_DIR");
    const auto parent =
        std::filesystem::absolute(base ? std::filesystem::path(base) : std::filesystem::temp_directory_path());
    std::filesystem::create_directories(parent);
    std::string pattern = (parent / (std::string(name) + "-XXXXXX")).string();
    m_path = ::mkdtemp(pattern.data());
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  ~WorkDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace lanxi::reliability
