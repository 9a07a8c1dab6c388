#pragma once
// The pieces of the GTK platform, shared by its source files only.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "commands/chosen_paths.h"
#include "commands/command_table.h"
#include "embed/embedded_file.h"
#include "framework/gtk/compat.h"
#include "framework/window_state.h"

namespace lanxi::framework::gtk {

/// The scheme and host of the interface's origin. Stored website data is keyed by
/// it, so it must never change.
inline constexpr const char* scheme = "lanxi";
inline constexpr const char* origin = "lanxi://app";

/// Carries the page's `lanxiHost.invoke` calls to the command table and back.
class Bridge {
 public:
  explicit Bridge(commands::CommandTable table);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  /// Installs `window.lanxiHost` and the message handler into a view's content manager;
  /// only pages whose address begins with `own_prefix` get the bridge.
  void attach(WebKitUserContentManager* manager, const std::string& own_prefix);

  /// Answers a call that a page posted to the interface's scheme (bridge_request.h).
  void handle_request(WebKitURISchemeRequest* request);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

/// Serves the embedded files on the interface's scheme, and hands the calls posted
/// to it to `bridge`.
void register_interface_scheme(WebKitWebContext* context, std::span<const embed::EmbeddedFile> files, Bridge& bridge);

/// dialog.open, dialog.save and dialog.message; chosen paths are admitted to `chosen`.
void add_dialog_commands(commands::CommandTable& table, commands::ChosenPaths& chosen,
                         std::function<GtkWindow*()> parent);

/// http.fetch, http.fetch_send, http.fetch_read_body, http.fetch_cancel, http.fetch_cancel_body.
void add_http_commands(commands::CommandTable& table, std::string base_url);

/// A page that does not finish within this time is ended regardless: a hung page must
/// not keep the program open for ever. Its writes take milliseconds each.
inline constexpr guint finish_limit_ms = 5000;

/// Runs `then` once the page in `view` has finished what it has under way (its queued
/// writes), or after a bounded wait when it does not answer (page_finish.cpp).
void after_page_finishes(WebKitWebView* view, std::function<void()> then);

/// Every close request of the window (the window manager's close button, gtk_window_close)
/// first lets its page finish (after_page_finishes), then closes the window. A request the
/// page did not ask for may be answered "stay": the window stays while the page asks its
/// user about unsaved input, and the page asks for the close itself once they chose to leave.
void close_after_page_finishes(GtkWindow* window, WebKitWebView* view);

/// Closes the window as its page asks (window.close), its question to the user already
/// answered: the page only finishes its queued writes first (close_after_page_finishes).
void close_as_page_asked(GtkWindow* window);

/// While it lives, SIGTERM, SIGINT and SIGHUP end the program as the page's own close of
/// its window does (close_as_page_asked): `close` starts that close, or answers false when
/// there is no window and the program ends at once. A second SIGTERM or SIGINT, or a close
/// that has not ended the program soon after the page's bound, ends it at once.
class EndSignals {
 public:
  explicit EndSignals(std::function<bool()> close);
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  /// The signal that started the end; 0 while none came.
  int first() const { return m_first; }

 private:
  struct Source;
  void received(int signal_number);

  std::function<bool()> m_close;
  std::vector<guint> m_sources;
  guint m_limit = 0;
  int m_first = 0;
};

/// Runs a function on the GTK main loop (from any thread).
void post_to_main_loop(std::function<void()> job);

/// A file name from the file system as the page gets it (its UTF-8 form, when it has one).
commands::PickedFile picked_file(const char* native);

/// Gives every window and message box the program's icon: the icon theme's when it
/// has `icon_name` (installed), else the one built into the program.
void set_default_icon(const std::string& icon_name);

/// Keeps the engine's navigation items out of the view's context menu: editing items
/// in text fields, 复制 over a selection, nothing elsewhere.
void limit_context_menu(WebKitWebView* view);

/// Takes files dropped on the view from other programs: `opened` gets the first .json one.
void accept_file_drops(WebKitWebView* view, std::function<void(const commands::PickedFile&)> opened);

/// Paints the window and the view in `colour` (#rrggbb), what shows until the page draws.
void paint_page_colour(GtkWidget* window, WebKitWebView* view, const std::string& colour);

/// Calls `changed` with the own pages' background colour (#rrggbb) as it loads and whenever it changes.
void follow_page_colour(WebKitUserContentManager* content, const std::string& own_prefix,
                        std::function<void(const std::string&)> changed);

/// Restores a window's size, place and maximised state from its state file, follows
/// them while it is open, and saves them (with the page colour) when asked.
class WindowPlacement {
 public:
  WindowPlacement(GtkWindow* window, WindowStateFile file, const WindowState& fallback, int min_width, int min_height);
  WindowPlacement(const WindowPlacement&) = delete;
  WindowPlacement& operator=(const WindowPlacement&) = delete;

  const std::string& page_colour() const { return m_state.page_colour; }
  /// Remembers the page's colour for the next start, saving at once when it changed.
  void page_colour(const std::string& colour);
  void save() const;

 private:
  void follow_geometry();
  void follow_maximized(bool maximized);

  GtkWindow* m_window;
  WindowStateFile m_file;
  WindowState m_state;
  WindowState m_before_last;  ///< the normal geometry before the latest report
};

}  // namespace lanxi::framework::gtk
