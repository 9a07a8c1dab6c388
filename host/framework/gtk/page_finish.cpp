// The page gets to finish what it has under way, the desktop back end's queued
// writes above all, before its window closes or it is reloaded: the host asks it
// (lanxiHost.finishBeforeClose, bridge.cpp) and goes on when it answers, or after
// a bounded wait when it does not.

#include <memory>
#include <utility>

#include "framework/gtk/gtk_parts.h"

namespace lanxi::framework::gtk {
namespace {

/// A page that does not answer within this time is closed regardless: a hung page
/// must not keep the window open for ever. Its writes take milliseconds each.
constexpr guint finish_limit_ms = 5000;

constexpr const char* finish_script = "return (await window.lanxiHost?.finishBeforeClose?.()) ?? null;";

/// One wait for the page: `then` runs once, on the page's answer or when the time is up.
struct Finishing {
  std::function<void()> then;
  GCancellable* cancellable = g_cancellable_new();
  guint timer = 0;

  std::function<void()> take() { return std::exchange(then, nullptr); }
};

gboolean on_time_up(gpointer data) {
  auto* finishing = static_cast<Finishing*>(data);
  finishing->timer = 0;
  auto then = finishing->take();
  // The call's callback still comes, cancelled, and frees the wait: nothing of it is touched after this.
  g_cancellable_cancel(finishing->cancellable);
  if (then) then();
  return G_SOURCE_REMOVE;
}

void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
  auto* finishing = static_cast<Finishing*>(data);
  // Whatever the page answered, or whatever failed (no bridge, a page gone, its promise
  // collected unsettled, the wait cancelled), the wait is over.
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
    g_object_unref(value);
  }
  g_clear_error(&error);
  if (finishing->timer != 0) g_source_remove(finishing->timer);
  auto then = finishing->take();
  g_object_unref(finishing->cancellable);
  delete finishing;
  if (then) then();
}

/// The close state of one window, shared by its signal handlers and a pending wait.
struct ClosingWindow {
  GtkWindow* window;
  WebKitWebView* view;
  bool finishing = false;
  bool may_close = false;
  bool destroyed = false;
};

using ClosingHandle = std::shared_ptr<ClosingWindow>;

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  ClosingHandle closing = *static_cast<ClosingHandle*>(data);
  if (closing->may_close) return FALSE;
  // Further close requests while the page finishes change nothing.
  if (!closing->finishing) {
    closing->finishing = true;
    after_page_finishes(closing->view, [closing] {
      if (closing->destroyed) return;
      closing->may_close = true;
      gtk_window_close(closing->window);
    });
  }
  return TRUE;
}

}  // namespace

void after_page_finishes(WebKitWebView* view, std::function<void()> then) {
  auto* finishing = new Finishing{std::move(then)};
  finishing->timer = g_timeout_add(finish_limit_ms, on_time_up, finishing);
  webkit_web_view_call_async_javascript_function(view, finish_script, -1, nullptr, nullptr, nullptr,
                                                 finishing->cancellable, on_answer, finishing);
}

void close_after_page_finishes(GtkWindow* window, WebKitWebView* view) {
  auto* closing = new ClosingHandle(std::make_shared<ClosingWindow>(ClosingWindow{window, view}));
  g_signal_connect(
      window, "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer data) { (*static_cast<ClosingHandle*>(data))->destroyed = true; }), closing);
  // The delete-event handler owns the handle; GTK drops it as the window is destroyed, after "destroy".
  g_signal_connect_data(
      window, "delete-event", G_CALLBACK(on_delete_event), closing,
      [](gpointer data, GClosure*) { delete static_cast<ClosingHandle*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace lanxi::framework::gtk
