#pragma once
// The webview application framework as the host sees it: plain C++, no toolkit
// types. Each platform folder (gtk/ now; a macOS one later) implements build().

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/chosen_paths.h"
#include "commands/command_table.h"
#include "common/result.h"
#include "embed/embedded_file.h"

namespace lanxi::framework {

struct Identity {
  std::string product_name;
  std::string identifier;  ///< also the name of the per-user data directory
  std::string version;
  std::string description;
  std::string package_name;
};

struct WindowConfig {
  std::string label;
  std::string title;
  std::string start_page;
  int width;
  int height;
  int min_width;
  int min_height;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual void unminimize() = 0;
  virtual void focus() = 0;
};

/// Finds open windows by their label.
class Windows {
 public:
  virtual ~Windows() = default;
  virtual Window* find(std::string_view label) = 0;
};

/// What build() needs besides the registrations: fixed at build time.
struct BuildContext {
  Identity identity;
  WindowConfig window;
  std::span<const embed::EmbeddedFile> files;
  /// The only remote base URL the page's HTTP client may reach (https, and paths below it); empty admits none.
  std::string http_base_url;
  /// During development: load the page from this server (e.g. Vite on port 5173) instead of the embedded files.
  std::string dev_server_url;
};

class Application {
 public:
  virtual ~Application() = default;
  /// Creates a window from its configuration; it loads its start page from the embedded files.
  virtual void create_window(const WindowConfig& config) = 0;
  /// Runs the event loop until the application quits; returns the exit status. With
  /// `file_to_open`, the file goes to the running copy's window when there is one.
  virtual int run(const std::optional<std::string>& file_to_open) = 0;
};

/// Collects what the application offers the page, then builds it for this platform.
class ApplicationBuilder {
 public:
  ApplicationBuilder& single_instance(std::function<void(Windows&)> on_second_start) {
    m_on_second_start = std::move(on_second_start);
    return *this;
  }
  /// Runs once before the first window opens; a message it gives refuses the start:
  /// the user reads it in a message box and the process ends, having opened nothing.
  ApplicationBuilder& exclusive_data(std::function<std::optional<std::string>()> claim) {
    m_claim_data = std::move(claim);
    return *this;
  }
  /// Native open and save dialogs (their paths are admitted to `chosen`) and message boxes.
  ApplicationBuilder& dialogs(commands::ChosenPaths& chosen) {
    m_chosen = &chosen;
    return *this;
  }
  /// Files handed to the program (on its command line, by a second start, dropped on
  /// the window) are admitted to the dialogs' `chosen` for reading, as if an open dialog
  /// had answered them, and wait for the page's `window.opened_file`; the page hears
  /// of each by the window event "lanxi-file-opened". Needs dialogs().
  ApplicationBuilder& open_files() {
    m_open_files = true;
    return *this;
  }
  ApplicationBuilder& http_client() {
    m_http = true;
    return *this;
  }
  ApplicationBuilder& commands(commands::CommandTable table) {
    m_commands = std::move(table);
    return *this;
  }

  Result<std::unique_ptr<Application>> build(BuildContext context);

 private:
  std::function<void(Windows&)> m_on_second_start;
  std::function<std::optional<std::string>()> m_claim_data;
  commands::ChosenPaths* m_chosen = nullptr;
  bool m_open_files = false;
  bool m_http = false;
  commands::CommandTable m_commands;
};

/// Keeps SIGTERM, SIGINT and SIGHUP blocked in the calling thread and in every thread
/// and child process that comes after it, for the application to take on a thread of its
/// own. Called first thing in main, before the program starts any thread or process.
void hold_end_signals();

/// The platform's per-user application-data directory (not yet joined with the identifier).
Result<std::filesystem::path> application_data_home();

/// The platform's per-user folder for state worth keeping between starts but not
/// worth a backup, such as the window's size (not yet joined with the identifier).
Result<std::filesystem::path> application_state_home();

}  // namespace lanxi::framework
