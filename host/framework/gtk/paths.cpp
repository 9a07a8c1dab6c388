// The per-user application-data directory on freedesktop systems.

#include <cstdlib>

#include "framework/application.h"
#include "framework/gtk/compat.h"

namespace lanxi::framework {

Result<std::filesystem::path> application_data_home() {
  // $XDG_DATA_HOME when set to an absolute path, else ~/.local/share (XDG Base Directory).
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && data_home[0] == '/') return std::filesystem::path(data_home);
  const char* home = g_get_home_dir();  // $HOME, else the password database
  if (!home || home[0] != '/') return fail("无法确定用户主目录");
  return std::filesystem::path(home) / ".local" / "share";
}

}  // namespace lanxi::framework
