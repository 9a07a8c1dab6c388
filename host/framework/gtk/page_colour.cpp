// The window wears the page's background colour from its first frame: the web
// process paints its first frame only after it has started and loaded the page,
// and until then GTK and the view would show white, a flash in a dark theme.

#include <cstdio>

#include "framework/gtk/gtk_parts.h"

namespace lanxi::framework::gtk {
namespace {

/// Posts the page's background colour once the page has its head, and again whenever
/// the root's attributes change (a theme chosen in the settings).
constexpr const char* follow_script = R"JS((() => {
  if (window !== window.top) return;
  let last = "";
  const post = () => {
    const colour = getComputedStyle(document.documentElement).backgroundColor;
    if (colour === last) return;
    last = colour;
    window.webkit.messageHandlers.lanxiPageColour.postMessage(colour);
  };
  const follow = () => {
    post();
    new MutationObserver(post).observe(document.documentElement, { attributes: true });
  };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", follow, { once: true });
  else follow();
})();)JS";

struct Follower {
  std::function<void(const std::string&)> changed;
};

/// "#rrggbb" of an opaque CSS colour; empty for one that is (partly) transparent.
std::string opaque_hex(const char* css) {
  GdkRGBA rgba;
  if (!gdk_rgba_parse(&rgba, css) || rgba.alpha < 1.0) return "";
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", static_cast<unsigned>(rgba.red * 255 + 0.5),
                static_cast<unsigned>(rgba.green * 255 + 0.5), static_cast<unsigned>(rgba.blue * 255 + 0.5));
  return hex;
}

}  // namespace

void paint_page_colour(GtkWidget* window, WebKitWebView* view, const std::string& colour) {
  GdkRGBA rgba;
  if (!gdk_rgba_parse(&rgba, colour.c_str())) return;
  webkit_web_view_set_background_color(view, &rgba);
  auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(window), "lanxi-page-colour"));
  if (!provider) {
    provider = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data_full(G_OBJECT(window), "lanxi-page-colour", provider, g_object_unref);
  }
  const std::string css = "window { background-color: " + colour + "; }";
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  if (GdkWindow* shown = gtk_widget_get_window(window))
    set_window_system_background(shown, rgba);
  else {
    g_signal_connect_data(
        window, "realize", G_CALLBACK(+[](GtkWidget* realized, gpointer colour) {
          set_window_system_background(gtk_widget_get_window(realized), *static_cast<GdkRGBA*>(colour));
        }),
        gdk_rgba_copy(&rgba), [](gpointer colour, GClosure*) { gdk_rgba_free(static_cast<GdkRGBA*>(colour)); },
        G_CONNECT_AFTER);
  }
}

void follow_page_colour(WebKitUserContentManager* content, const std::string& own_prefix,
                        std::function<void(const std::string&)> changed) {
  const std::string pages = own_prefix + "*";
  const char* const allow[] = {pages.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(follow_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  auto* follower = new Follower{std::move(changed)};
  g_object_set_data_full(G_OBJECT(content), "lanxi-page-colour", follower,
                         [](gpointer data) { delete static_cast<Follower*>(data); });
  g_signal_connect(content, "script-message-received::lanxiPageColour",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
                     char* css = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
                     const std::string hex = opaque_hex(css);
                     g_free(css);
                     if (!hex.empty()) static_cast<Follower*>(data)->changed(hex);
                   }),
                   follower);
  webkit_user_content_manager_register_script_message_handler(content, "lanxiPageColour");
}

}  // namespace lanxi::framework::gtk
