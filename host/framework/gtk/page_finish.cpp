// The page gets to finish what it has under way, the desktop back end's queued
// writes above all, before its window closes or it is reloaded: the host asks it
// (lanxiHost.finishBeforeClose, bridge.cpp) and goes on when it answers, or after
// a bounded wait when it does not. A close from the window system may be answered
// "stay": the page keeps its window to ask the user about unsaved input, and closes
// it itself (window.close) once they chose to leave.

#include <memory>
#include <utility>

#include "framework/gtk/gtk_parts.h"

namespace lanxi::framework::gtk {
namespace {

constexpr const char* finish_script = "return (await window.lanxiHost?.finishBeforeClose?.()) ?? null;";
/// The same for a close the page did not ask for itself: the page may answer "stay" at once.
constexpr const char* close_request_script = "return (await window.lanxiHost?.finishBeforeClose?.(true)) ?? null;";

/// The key under which a window keeps its ClosingWindow, for close_as_page_asked.
constexpr const char* closing_key = "lanxi-closing-window";

/// One wait for the page: `then` runs once, with whether the page asked to stay, on its
/// answer; when the time is up, with false.
struct Finishing {
  std::function<void(bool)> then;
  GCancellable* cancellable = g_cancellable_new();
  guint timer = 0;

  std::function<void(bool)> take() { return std::exchange(then, nullptr); }
};

gboolean on_time_up(gpointer data) {
  auto* finishing = static_cast<Finishing*>(data);
  finishing->timer = 0;
  auto then = finishing->take();
  // The call's callback still comes, cancelled, and frees the wait: nothing of it is touched after this.
  g_cancellable_cancel(finishing->cancellable);
  if (then) then(false);
  return G_SOURCE_REMOVE;
}

void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto* finishing = static_cast<Finishing*>(data);
  // Whatever the page answered, or whatever failed (no bridge, a page gone, its promise
  // collected unsettled, the wait cancelled), the wait is over.
  GError* error = nullptr;
  bool stay = false;
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
    if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      stay = g_strcmp0(text, "stay") == 0;
      g_free(text);
    }
    g_object_unref(value);
  }
  g_clear_error(&error);
  if (finishing->timer != 0) g_source_remove(finishing->timer);
  auto then = finishing->take();
  g_object_unref(finishing->cancellable);
  delete finishing;
  if (then) then(stay);
}

void ask_page(WebKitWebView* view, const char* script, std::function<void(bool)> then) {
  auto* finishing = new Finishing{std::move(then)};
  finishing->timer = g_timeout_add(finish_limit_ms, on_time_up, finishing);
  webkit_web_view_call_async_javascript_function(view, script, -1, nullptr, nullptr, nullptr, finishing->cancellable,
                                                 on_answer, finishing);
}

/// The close state of one window, shared by its signal handlers and a pending wait.
struct ClosingWindow {
  GtkWindow* window;
  WebKitWebView* view;
  bool finishing = false;
  /// The page asked for the close itself, its user's question already answered: it only finishes.
  bool page_asked = false;
  bool may_close = false;
  bool destroyed = false;
};

using ClosingHandle = std::shared_ptr<ClosingWindow>;

void ask_then_close(const ClosingHandle& closing) {
  closing->finishing = true;
  const bool page_asked = std::exchange(closing->page_asked, false);
  ask_page(closing->view, page_asked ? finish_script : close_request_script, [closing](bool stay) {
    if (closing->destroyed) return;
    closing->finishing = false;
    if (!stay) {
      closing->may_close = true;
      gtk_window_close(closing->window);
      return;
    }
    // The page asked to close while its answer "stay" was on the way: that close still needs its finish.
    if (closing->page_asked) ask_then_close(closing);
  });
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  ClosingHandle closing = *static_cast<ClosingHandle*>(data);
  if (closing->may_close) return FALSE;
  // Further close requests while the page is asked change nothing (one the page asks for is kept, above).
  if (!closing->finishing) ask_then_close(closing);
  return TRUE;
}

}  // namespace

void after_page_finishes(WebKitWebView* view, std::function<void()> then) {
  ask_page(view, finish_script, [then = std::move(then)](bool) { then(); });
}

void close_as_page_asked(GtkWindow* window) {
  if (auto* closing = static_cast<ClosingWindow*>(g_object_get_data(G_OBJECT(window), closing_key))) {
    closing->page_asked = true;
  }
  gtk_window_close(window);
}

void close_after_page_finishes(GtkWindow* window, WebKitWebView* view) {
  auto* closing = new ClosingHandle(std::make_shared<ClosingWindow>(ClosingWindow{window, view}));
  // Lives as long as the handle, which goes with the window.
  g_object_set_data(G_OBJECT(window), closing_key, closing->get());
  g_signal_connect(
      window, "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer data) { (*static_cast<ClosingHandle*>(data))->destroyed = true; }), closing);
  // The delete-event handler owns the handle; GTK drops it as the window is destroyed, after "destroy".
  g_signal_connect_data(
      window, "delete-event", G_CALLBACK(on_delete_event), closing,
      [](gpointer data, GClosure*) { delete static_cast<ClosingHandle*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace lanxi::framework::gtk
