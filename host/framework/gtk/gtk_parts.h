#pragma once
// The pieces of the GTK platform, shared by its source files only.

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "commands/chosen_paths.h"
#include "commands/command_table.h"
#include "embed/embedded_file.h"
#include "framework/gtk/compat.h"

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

/// Runs `then` once the page in `view` has finished what it has under way (its queued
/// writes), or after a bounded wait when it does not answer (page_finish.cpp).
void after_page_finishes(WebKitWebView* view, std::function<void()> then);

/// Every close request of the window (the window manager's close button, gtk_window_close)
/// first lets its page finish (after_page_finishes), then closes the window.
void close_after_page_finishes(GtkWindow* window, WebKitWebView* view);

/// Runs a function on the GTK main loop (from any thread).
void post_to_main_loop(std::function<void()> job);

}  // namespace lanxi::framework::gtk
