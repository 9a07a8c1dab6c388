#pragma once
// For the start-up benchmark only (the host's bench build and the bare window):
// prints "first-frame-at-ms {wall-clock ms}" once the window has drawn the first
// frame of the page holding an element that matches a selector.
//
// The page says when the element is there: the animation frame that follows it
// notes its time, and a message posted from it arrives once that frame has been
// rendered. The frame counts as presented at the first draw of the web view from
// that time on, which is when the window shows it; both programs are timed so.

#include <glib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/gtk/compat.h"

namespace lanxi::framework::gtk {

namespace first_frame {

/// Wall-clock milliseconds of every draw of a web view so far, and the time of
/// the page's frame still waiting for its draw, if any.
struct Watch {
  std::vector<double> draws;
  double waiting_since = -1;
  bool done = false;
};

inline Watch& watch() {
  static Watch state;
  return state;
}

inline double wall_ms() { return static_cast<double>(g_get_real_time()) / 1000.0; }

inline void print(double at) {
  Watch& state = watch();
  state.done = true;
  std::printf("first-frame-at-ms %.0f\n", at);
  std::fflush(stdout);
}

/// Prints the first draw at or after the frame's time, if there was one yet.
inline bool print_if_drawn() {
  Watch& state = watch();
  for (const double draw : state.draws) {
    if (draw >= state.waiting_since) {
      print(draw);
      return true;
    }
  }
  return false;
}

inline gboolean on_draw(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  Watch& state = watch();
  if (state.done) return FALSE;  // the hook removes itself
  if (WEBKIT_IS_WEB_VIEW(g_value_get_object(values))) state.draws.push_back(wall_ms());
  if (state.waiting_since >= 0) print_if_drawn();
  return TRUE;
}

}  // namespace first_frame

inline void report_first_frame(WebKitUserContentManager* content, const std::string& selector) {
  std::string script = R"JS((() => {
  if (window !== window.top) return;
  const selector = SELECTOR;
  const wall = (at) => performance.timeOrigin + at;
  const report = (frame) => window.webkit.messageHandlers.lanxiFirstFrame.postMessage(frame.toFixed(1));
  const painted = () =>
    requestAnimationFrame(() => {
      const frame = wall(performance.now());
      const channel = new MessageChannel();
      channel.port1.onmessage = () => report(frame);
      channel.port2.postMessage(null);
    });
  if (document.querySelector(selector)) return painted();
  new MutationObserver((_, observer) => {
    if (!document.querySelector(selector)) return;
    observer.disconnect();
    painted();
  }).observe(document, { childList: true, subtree: true });
})();)JS";
  script.replace(script.find("SELECTOR"), 8, "\"" + selector + "\"");
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
  g_signal_add_emission_hook(g_signal_lookup("draw", GTK_TYPE_WIDGET), 0, first_frame::on_draw, nullptr, nullptr);
  g_signal_connect(content, "script-message-received::lanxiFirstFrame",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
                     char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
                     first_frame::Watch& state = first_frame::watch();
                     state.waiting_since = g_ascii_strtod(text, nullptr);
                     g_free(text);
                     if (state.done || first_frame::print_if_drawn()) return;
                     // A page that draws nothing more: its frame was shown by a draw the clocks put a moment
                     // before the page's time; the last draw is then the one that showed it.
                     g_timeout_add(
                         200,
                         +[](gpointer) -> gboolean {
                           first_frame::Watch& late = first_frame::watch();
                           if (!late.done)
                             first_frame::print(late.draws.empty() ? first_frame::wall_ms() : late.draws.back());
                           return G_SOURCE_REMOVE;
                         },
                         nullptr);
                   }),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "lanxiFirstFrame");
}

}  // namespace lanxi::framework::gtk
