#pragma once
// For the start-up benchmark only (the host's bench build and the bare window):
// prints "first-frame-at-ms {wall-clock ms}" once the page has painted its first
// frame holding an element that matches a selector. A frame counts as painted
// when a message posted from the animation frame that follows the element
// arrives: the rendering of that frame runs in between, and a message comes
// before the timers a page may have queued for after its first paint.

#include <cstdio>
#include <string>

#include "framework/gtk/compat.h"

namespace lanxi::framework::gtk {

inline void report_first_frame(WebKitUserContentManager* content, const std::string& selector) {
  std::string script = R"JS((() => {
  if (window !== window.top) return;
  const selector = SELECTOR;
  const report = () => window.webkit.messageHandlers.lanxiFirstFrame.postMessage(String(Date.now()));
  const painted = () =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = report;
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
  g_signal_connect(content, "script-message-received::lanxiFirstFrame",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
                     char* at = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
                     std::printf("first-frame-at-ms %s\n", at);
                     std::fflush(stdout);
                     g_free(at);
                   }),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "lanxiFirstFrame");
}

}  // namespace lanxi::framework::gtk
