// The page side of the bridge is a frozen `window.lanxiHost` with one method,
// invoke(command, args); every call is answered exactly once.

#include <string>

#include "framework/gtk/gtk_parts.h"
#include "framework/serial_worker.h"

namespace lanxi::framework::gtk {
namespace {

constexpr const char* handler_name = "lanxiHost";

// Rejections from WebKit arrive as plain values; the interface expects an Error
// whose message is the host's text.
constexpr const char* bridge_script = R"JS((() => {
  const handler = window.webkit.messageHandlers.lanxiHost;
  const invoke = (command, args) =>
    handler.postMessage({ command: String(command), args: args === undefined ? {} : args }).catch((reason) => {
      throw reason instanceof Error ? reason : new Error(String(reason));
    });
  Object.defineProperty(window, "lanxiHost", { value: Object.freeze({ invoke }), enumerable: false });
})();)JS";

commands::ArgValue read_argument(JSCValue* args, const std::string& name) {
  commands::ArgValue arg;
  if (!jsc_value_is_object(args)) return arg;
  JSCValue* value = jsc_value_object_get_property(args, name.c_str());
  if (jsc_value_is_undefined(value)) {
    arg.kind = commands::ValueKind::missing;
  } else if (jsc_value_is_null(value)) {
    arg.kind = commands::ValueKind::null;
  } else if (jsc_value_is_boolean(value)) {
    arg.kind = commands::ValueKind::boolean;
    arg.boolean = jsc_value_to_boolean(value);
  } else if (jsc_value_is_number(value)) {
    arg.kind = commands::ValueKind::number;
    arg.number = jsc_value_to_double(value);
  } else if (jsc_value_is_string(value)) {
    arg.kind = commands::ValueKind::text;
    // As bytes, so a text with NUL characters arrives whole.
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    arg.text.assign(data ? data : "", size);
    g_bytes_unref(bytes);
  } else {
    arg.kind = jsc_value_is_array(value) ? commands::ValueKind::array : commands::ValueKind::object;
    char* json = jsc_value_to_json(value, 0);
    arg.text = json ? json : "null";
    g_free(json);
  }
  g_object_unref(value);
  return arg;
}

/// A pending answer: the reply handle and the context its value is made in.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;

  void send(const Result<commands::Answer>& result) {
    if (!result) {
      webkit_script_message_reply_return_error_message(reply, result.message().c_str());
    } else {
      const auto& answer = result.value();
      JSCValue* value = nullptr;
      switch (answer.kind) {
        case commands::Answer::Kind::null:
          value = jsc_value_new_null(context);
          break;
        case commands::Answer::Kind::text: {
          GBytes* bytes = g_bytes_new(answer.value.data(), answer.value.size());
          value = jsc_value_new_string_from_bytes(context, bytes);
          g_bytes_unref(bytes);
          break;
        }
        case commands::Answer::Kind::json:
          value = jsc_value_new_from_json(context, answer.value.c_str());
          break;
      }
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

}  // namespace

struct Bridge::State {
  commands::CommandTable table;
  SerialWorker worker;

  void handle(JSCValue* message, WebKitScriptMessageReply* reply) {
    auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                     JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))};
    if (!jsc_value_is_object(message)) {
      pending->send(fail("无效的调用：应为 { command, args }"));
      delete pending;
      return;
    }
    std::string name;
    commands::Arguments args;
    JSCValue* command_value = jsc_value_object_get_property(message, "command");
    if (jsc_value_is_string(command_value)) {
      char* text = jsc_value_to_string(command_value);
      name = text;
      g_free(text);
    }
    g_object_unref(command_value);
    JSCValue* args_value = jsc_value_object_get_property(message, "args");
    if (const commands::Command* command = table.find(name)) {
      for (const auto& param : command->params) args[param.name] = read_argument(args_value, param.name);
    }
    g_object_unref(args_value);

    if (auto refusal = table.refusal(name, args)) {
      pending->send(fail(*refusal));
      delete pending;
      return;
    }
    const commands::Command* command = table.find(name);
    if (command->executor == commands::Executor::main_loop) {
      command->run(args, [pending](Result<commands::Answer> result) {
        pending->send(result);
        delete pending;
      });
      return;
    }
    worker.post([command, args = std::move(args), pending] {
      command->run(args, [pending](Result<commands::Answer> result) {
        post_to_main_loop([pending, result = std::move(result)] {
          pending->send(result);
          delete pending;
        });
      });
    });
  }
};

Bridge::Bridge(commands::CommandTable table) : m_state(std::make_unique<State>()) { m_state->table = std::move(table); }

Bridge::~Bridge() = default;

void Bridge::attach(WebKitUserContentManager* manager) {
  WebKitUserScript* script = webkit_user_script_new(bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);

  const std::string signal = std::string("script-message-with-reply-received::") + handler_name;
  g_signal_connect(manager, signal.c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer state) -> gboolean {
                     static_cast<State*>(state)->handle(message, reply);
                     return TRUE;
                   }),
                   m_state.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler_name, nullptr);
}

void post_to_main_loop(std::function<void()> job) {
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(job)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace lanxi::framework::gtk
