// Native file dialogs and message boxes for the page. A path the user picks here
// is admitted to the file commands; no other path is.

#include <simdjson.h>

#include <string>
#include <vector>

#include "framework/gtk/gtk_parts.h"

namespace lanxi::framework::gtk {
namespace {

using commands::Answer;
using commands::Arguments;
using commands::ArgValue;
using commands::ValueKind;

const std::string* optional_text(const Arguments& args, const std::string& name) {
  auto found = args.find(name);
  return found != args.end() && found->second.kind == ValueKind::text ? &found->second.text : nullptr;
}

bool optional_flag(const Arguments& args, const std::string& name) {
  auto found = args.find(name);
  return found != args.end() && found->second.kind == ValueKind::boolean && found->second.boolean;
}

/// Filters arrive as [{"name": "澄川札记 JSON", "extensions": ["json"]}].
void add_filters(GtkFileChooser* chooser, const Arguments& args) {
  auto found = args.find("filters");
  if (found == args.end() || found->second.kind != ValueKind::array) return;
  simdjson::dom::parser parser;
  simdjson::dom::array filters;
  if (parser.parse(found->second.text).get_array().get(filters)) return;
  for (simdjson::dom::element entry : filters) {
    std::string_view name;
    simdjson::dom::array extensions;
    if (entry["name"].get_string().get(name) || entry["extensions"].get_array().get(extensions)) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, std::string(name).c_str());
    for (simdjson::dom::element extension : extensions) {
      std::string_view text;
      if (extension.get_string().get(text)) continue;
      gtk_file_filter_add_pattern(filter, ("*." + std::string(text)).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

struct FileDialog {
  GtkFileChooserNative* native;
  commands::ChosenPaths* chosen;
  commands::DialogKind kind;
  bool multiple;
  commands::Reply reply;
};

void on_file_response(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* state = static_cast<FileDialog*>(data);
  std::vector<commands::PickedFile> files;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = names; item; item = item->next) files.push_back(picked_file(static_cast<char*>(item->data)));
    g_slist_free_full(names, g_free);
  }
  state->reply(commands::dialog_answer(*state->chosen, state->kind, state->multiple, files));
  g_object_unref(state->native);
  delete state;
}

void show_file_dialog(GtkFileChooserAction action, const Arguments& args, commands::ChosenPaths& chosen,
                      GtkWindow* parent, commands::Reply reply) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  const auto kind = saving ? commands::DialogKind::save : commands::DialogKind::open;
  const bool multiple = !saving && optional_flag(args, "multiple");
#ifdef LANXI_AUTOMATION
  // The test build answers file dialogs with a preset path, as if the user had picked it.
  if (const char* preset = g_getenv("LANXI_TEST_DIALOG_PATH")) {
    return reply(commands::dialog_answer(chosen, kind, multiple, {picked_file(preset)}));
  }
#endif
  const std::string* title = optional_text(args, "title");
  GtkFileChooserNative* native = gtk_file_chooser_native_new(title ? title->c_str() : (saving ? "保存" : "打开"),
                                                             parent, action, saving ? "保存" : "打开", "取消");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  add_filters(chooser, args);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (const std::string* default_path = optional_text(args, "defaultPath")) {
    if (saving && default_path->find('/') == std::string::npos) {
      gtk_file_chooser_set_current_name(chooser, default_path->c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, default_path->c_str());
    }
  }
  auto* state = new FileDialog{native, &chosen, kind, multiple, std::move(reply)};
  g_signal_connect(native, "response", G_CALLBACK(on_file_response), state);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void show_message(const Arguments& args, GtkWindow* parent, const commands::Reply& reply) {
  const std::string* kind = optional_text(args, "kind");
  const std::string* buttons = optional_text(args, "buttons");
  const std::string* title = optional_text(args, "title");
  const GtkMessageType type = !kind                ? GTK_MESSAGE_INFO
                              : *kind == "warning" ? GTK_MESSAGE_WARNING
                              : *kind == "error"   ? GTK_MESSAGE_ERROR
                                                   : GTK_MESSAGE_INFO;
  const bool ask = buttons && *buttons == "okCancel";
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, ask ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                             args.at("message").text.c_str());
  if (title) gtk_window_set_title(GTK_WINDOW(dialog), title->c_str());
  auto* pending = new commands::Reply(reply);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* shown, int response, gpointer data) {
                     auto* answer = static_cast<commands::Reply*>(data);
                     (*answer)(Answer::json(response == GTK_RESPONSE_OK ? "true" : "false"));
                     delete answer;
                     gtk_widget_destroy(GTK_WIDGET(shown));
                   }),
                   pending);
  gtk_widget_show(dialog);
}

}  // namespace

// GLib's filename conversion
/// gives the UTF-8 form (G_FILENAME_ENCODING says what the bytes are in).
commands::PickedFile picked_file(const char* native) {
  commands::PickedFile file{native, std::nullopt, ""};
  if (char* utf8 = g_filename_to_utf8(native, -1, nullptr, nullptr, nullptr)) {
    file.page_text = utf8;
    g_free(utf8);
  }
  char* shown = g_filename_display_name(native);
  file.display_name = shown;
  g_free(shown);
  return file;
}

void add_dialog_commands(commands::CommandTable& table, commands::ChosenPaths& chosen,
                         std::function<GtkWindow*()> parent) {
  const std::vector<commands::Param> file_params{{"title", ValueKind::text, true},
                                                 {"filters", ValueKind::array, true},
                                                 {"defaultPath", ValueKind::text, true},
                                                 {"multiple", ValueKind::boolean, true}};
  table.add({"dialog.open", file_params, commands::Executor::main_loop,
             [&chosen, parent](const Arguments& args, commands::Reply reply) {
               show_file_dialog(GTK_FILE_CHOOSER_ACTION_OPEN, args, chosen, parent(), std::move(reply));
             }});
  table.add({"dialog.save", file_params, commands::Executor::main_loop,
             [&chosen, parent](const Arguments& args, commands::Reply reply) {
               show_file_dialog(GTK_FILE_CHOOSER_ACTION_SAVE, args, chosen, parent(), std::move(reply));
             }});
  table.add({"dialog.message",
             {{"message", ValueKind::text},
              {"title", ValueKind::text, true},
              {"kind", ValueKind::text, true},
              {"buttons", ValueKind::text, true}},
             commands::Executor::main_loop,
             [parent](const Arguments& args, const commands::Reply& reply) { show_message(args, parent(), reply); }});
}

}  // namespace lanxi::framework::gtk
