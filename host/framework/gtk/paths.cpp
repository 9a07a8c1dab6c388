// The per-user application-data and state folders on freedesktop systems.

#include <cstdlib>

#include "framework/application.h"
#include "framework/gtk/compat.h"

namespace lanxi::framework {

namespace {

/// $`variable` when set to an absolute path, else `fallback` below the home folder (XDG Base Directory).
Result<std::filesystem::path> xdg_folder(const char* variable, const char* fallback) {
  const char* folder = std::getenv(variable);
  if (folder && folder[0] == '/') return std::filesystem::path(folder);
  const char* home = g_get_home_dir();  // $HOME, else the password database
  if (!home || home[0] != '/') return fail("无法确定用户主目录");
  return std::filesystem::path(home) / fallback;
}

}  // namespace

Result<std::filesystem::path> application_data_home() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }

Result<std::filesystem::path> application_state_home() { return xdg_folder("XDG_STATE_HOME", ".local/state"); }

}  // namespace lanxi::framework
