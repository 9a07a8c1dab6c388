// The web view's right-click menu holds editing items only: the engine's own
// (back, forward, stop, reload, inspect, input methods) have no place in a program
// whose every page is its own, and reloading would throw away unsaved input.

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/gtk/gtk_parts.h"

namespace lanxi::framework::gtk {
namespace {

struct EditingItem {
  WebKitContextMenuAction stock;
  const char* label;
  const char* command;  // WEBKIT_EDITING_COMMAND_*
};

const std::vector<EditingItem>& editing_items() {
  static const std::vector<EditingItem> items{
      {WEBKIT_CONTEXT_MENU_ACTION_CUT, "剪切", WEBKIT_EDITING_COMMAND_CUT},
      {WEBKIT_CONTEXT_MENU_ACTION_COPY, "复制", WEBKIT_EDITING_COMMAND_COPY},
      {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "粘贴", WEBKIT_EDITING_COMMAND_PASTE},
      {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "全选", WEBKIT_EDITING_COMMAND_SELECT_ALL},
  };
  return items;
}

/// Whether the engine's own menu offers `stock` and can do it now (copy with nothing selected cannot).
bool offered(WebKitContextMenu* menu, WebKitContextMenuAction stock) {
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (webkit_context_menu_item_get_stock_action(entry) != stock) continue;
    GAction* action = webkit_context_menu_item_get_gaction(entry);
    return !action || g_action_get_enabled(action);
  }
  return false;
}

WebKitContextMenuItem* editing_item(WebKitWebView* view, const EditingItem& item, bool enabled) {
  GSimpleAction* action = g_simple_action_new(item.command, nullptr);
  g_simple_action_set_enabled(action, enabled);
  g_signal_connect_data(
      action, "activate", G_CALLBACK(+[](GSimpleAction* self, GVariant*, gpointer view) {
        webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), g_action_get_name(G_ACTION(self)));
      }),
      g_object_ref(view), [](gpointer view, GClosure*) { g_object_unref(view); }, GConnectFlags{});
  WebKitContextMenuItem* entry = webkit_context_menu_item_new_from_gaction(G_ACTION(action), item.label, nullptr);
  g_object_unref(action);
  return entry;
}

using Kept = std::vector<std::pair<const EditingItem*, bool>>;

/// The test build writes each menu it would show, one line of labels (a disabled
/// one in brackets, an empty line for no menu), to the file LANXI_TEST_CONTEXT_MENU_LOG names.
void report_menu([[maybe_unused]] const Kept& kept) {
#ifdef LANXI_AUTOMATION
  const char* log = g_getenv("LANXI_TEST_CONTEXT_MENU_LOG");
  if (!log) return;
  std::string line;
  for (const auto& [item, enabled] : kept) {
    if (!line.empty()) line += ' ';
    line += enabled ? std::string(item->label) : "[" + std::string(item->label) + "]";
  }
  std::ofstream(log, std::ios::app) << line << '\n';
#endif
}

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  const bool editable = webkit_hit_test_result_context_is_editable(hit);
  const bool selection = webkit_hit_test_result_context_is_selection(hit);
  Kept kept;
  for (const EditingItem& item : editing_items()) {
    const bool copy = item.stock == WEBKIT_CONTEXT_MENU_ACTION_COPY;
    if (editable)
      kept.emplace_back(&item, offered(menu, item.stock));
    else if (selection && copy)
      kept.emplace_back(&item, true);
  }
  webkit_context_menu_remove_all(menu);
  report_menu(kept);
  if (kept.empty()) return TRUE;  // nothing to offer here: no menu at all
  for (const auto& [item, enabled] : kept) webkit_context_menu_append(menu, editing_item(view, *item, enabled));
  return FALSE;
}

}  // namespace

void limit_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace lanxi::framework::gtk
