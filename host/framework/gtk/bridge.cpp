// The page side of the bridge is a frozen `window.lanxiHost`: invoke(command, args),
// answered exactly once, and joined(parts), a long text argument given in parts.

#include <sys/random.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "framework/gtk/bridge_request.h"
#include "framework/gtk/gtk_parts.h"
#include "framework/serial_worker.h"
#include "json/json_write.h"

namespace lanxi::framework::gtk {
namespace {

constexpr const char* handler_name = "lanxiHost";
constexpr const char* not_our_page = "拒绝调用：消息不是来自本程序的主页面";

/// Every frame's script can post to the handler; only the user script, injected
/// into the top frame of the interface's own pages, knows this process's caller
/// mark, so the host answers that page alone. Rejections from WebKit arrive as
/// plain values; the interface expects an Error whose message is the host's text.
/// Pages of the interface's own scheme send their calls as requests to it instead
/// (bridge_request.h); a development server's pages, of another origin, as messages.
std::string bridge_script(const std::string& own_prefix, const std::string& caller) {
  std::string script = R"JS((() => {
  if (window !== window.top || !location.href.startsWith(OWN_PREFIX)) return;
  const handler = window.webkit.messageHandlers.lanxiHost;
  const post = handler.postMessage.bind(handler);
  const caller = CALLER_MARK;
  const request = REQUEST_INVOKE;
  // joined(parts) stands for the text parts.join(""): an argument given so reaches
  // the host as that text, and a request sends it without joining where it can.
  const partsOf = new WeakMap();
  const joined = (parts) => {
    const text = Object.freeze({});
    partsOf.set(text, Object.freeze(Array.from(parts, String).filter((part) => part !== "")));
    return text;
  };
  const texts = (args) =>
    args === null || typeof args !== "object" || !Object.values(args).some((value) => partsOf.has(value))
      ? args
      : Object.fromEntries(Object.entries(args).map(([name, value]) => [name, partsOf.has(value) ? partsOf.get(value).join("") : value]));
  const send = request
    ? (command, args) => request(command, args, caller, partsOf)
    : (command, args) => post({ command: String(command), args: args === undefined ? {} : texts(args), caller });
  const invoke = (command, args) =>
    new Promise((resolve) => resolve(send(command, args))).catch((reason) => {
      throw reason instanceof Error ? reason : new Error(String(reason));
    });
  // beforeClose(task): the host waits for the task before the window closes or the page
  // reloads; finishBeforeClose() is what the host calls then (page_finish.cpp).
  // askBeforeClose(question): a close from the window system, finishBeforeClose(true), first
  // asks question(); when it answers true the page keeps the window to ask its user itself,
  // and the host hears "stay" at once rather than wait for the user.
  const closingTasks = new Set();
  const closeQuestions = new Set();
  const registered = (set) => (entry) => {
    set.add(entry);
    return () => void set.delete(entry);
  };
  const beforeClose = registered(closingTasks);
  const askBeforeClose = registered(closeQuestions);
  const staysToAsk = (question) => {
    try {
      return question() === true;
    } catch {
      return false;
    }
  };
  const finishBeforeClose = (fromWindowSystem) =>
    fromWindowSystem === true && [...closeQuestions].some(staysToAsk)
      ? Promise.resolve("stay")
      : Promise.allSettled([...closingTasks].map((task) => new Promise((resolve) => resolve(task())))).then(() => null);
  Object.defineProperty(window, "lanxiHost", {
    value: Object.freeze({ invoke, joined, beforeClose, askBeforeClose, finishBeforeClose }),
    enumerable: false,
  });
})();)JS";
  const bool own_scheme = own_prefix.rfind(std::string(origin) + "/", 0) == 0;
  script.replace(script.find("OWN_PREFIX"), 10, json::write(own_prefix));
  script.replace(script.find("CALLER_MARK"), 11, json::write(caller));
  script.replace(script.find("REQUEST_INVOKE"), 14,
                 own_scheme ? request_invoke_script(std::string(origin) + std::string(call_path)) : "null");
  return script;
}

/// For the benches, in the test build only: where a call's time goes in the host.
/// When LANXI_BRIDGE_TIMES names a file, each step of each call is a line of it,
/// "{step} {µs on the monotonic clock}": "arrived {path}" when the request comes,
/// "dispatched" once its body is read (and rebuilt from the kept text), "started"
/// and "ran" around the command on the worker, "answered" once WebKit has the answer.
#ifdef LANXI_AUTOMATION
void mark_step(const char* step, const char* path = nullptr) {
  static FILE* const out = [] {
    const char* file = std::getenv("LANXI_BRIDGE_TIMES");
    return file ? std::fopen(file, "a") : nullptr;
  }();
  if (!out) return;
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::fprintf(out, "%s%s%s %lld\n", step, path ? " " : "", path ? path : "",
               static_cast<long long>(g_get_monotonic_time()));
  std::fflush(out);
}
#else
void mark_step(const char*, const char* = nullptr) {}
#endif

/// 128 random bits as hex, drawn once per process.
std::string random_caller_mark() {
  unsigned char bytes[16];
  if (getentropy(bytes, sizeof bytes) != 0) g_error("getentropy failed");
  std::string mark;
  for (unsigned char byte : bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    mark += digits[byte >> 4];
    mark += digits[byte & 15];
  }
  return mark;
}

/// A string's UTF-8 bytes, whole: a NUL inside stays part of it.
std::string text_of(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

/// A member of the message that must be a string; empty when it is not.
std::string text_member(JSCValue* message, const char* name) {
  JSCValue* value = jsc_value_object_get_property(message, name);
  std::string text = jsc_value_is_string(value) ? text_of(value) : "";
  g_object_unref(value);
  return text;
}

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
    arg.text = text_of(value);
  } else {
    arg.kind = jsc_value_is_array(value) ? commands::ValueKind::array : commands::ValueKind::object;
    char* json = jsc_value_to_json(value, 0);
    arg.text = json ? json : "null";
    g_free(json);
  }
  g_object_unref(value);
  return arg;
}

/// The page's value for an answer, or nullptr when the answer cannot be one.
JSCValue* page_value(JSCContext* context, const commands::Answer& answer) {
  if (undeliverable(answer)) return nullptr;
  switch (answer.kind) {
    case commands::Answer::Kind::null:
      return jsc_value_new_null(context);
    case commands::Answer::Kind::text: {
      GBytes* bytes = g_bytes_new(answer.value.data(), answer.value.size());
      JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
      g_bytes_unref(bytes);
      return value;
    }
    case commands::Answer::Kind::json: {
      JSCValue* value = jsc_value_new_from_json(context, answer.value.c_str());
      jsc_context_clear_exception(context);
      return value;
    }
  }
  return nullptr;
}

/// A pending answer: the reply handle and the context its value is made in.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;

  /// Always answers: a value the page cannot receive becomes a message instead.
  void send(const Result<commands::Answer>& result) {
    JSCValue* value = result ? page_value(context, result.value()) : nullptr;
    if (value) {
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    } else {
      const std::string message = result ? undeliverable(result.value()).value_or("") : result.message();
      webkit_script_message_reply_return_error_message(reply, message.c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

}  // namespace

struct Bridge::State {
  /// What becomes of a call's arguments once its command is done with them; runs on the main loop.
  using Done = std::function<void(commands::Arguments)>;

  commands::CommandTable table;
  SerialWorker worker;
  const std::string caller = random_caller_mark();
  /// Shared with the main loop's jobs that hand a lent text back, which may outlive the bridge.
  const std::shared_ptr<KeptText> kept = std::make_shared<KeptText>();

  void handle(JSCValue* message, WebKitScriptMessageReply* reply) {
    auto* pending = new PendingReply{webkit_script_message_reply_ref(reply),
                                     JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))};
    const auto refuse = [pending](const std::string& why) {
      pending->send(fail(why));
      delete pending;
    };
    if (!jsc_value_is_object(message)) return refuse("无效的调用：应为 { command, args }");
    if (text_member(message, "caller") != caller) return refuse(not_our_page);
    const std::string name = text_member(message, "command");
    commands::Arguments args;
    JSCValue* args_value = jsc_value_object_get_property(message, "args");
    if (const commands::Command* command = table.find(name)) {
      for (const auto& param : command->params) args[param.name] = read_argument(args_value, param.name);
    }
    g_object_unref(args_value);

    dispatch(name, std::move(args), [pending](Result<commands::Answer> result) {
      pending->send(result);
      delete pending;
    });
  }

  /// A call posted to the interface's scheme (bridge_request.h), answered as the request's response.
  void handle_request(WebKitURISchemeRequest* request) {
    mark_step("arrived", webkit_uri_scheme_request_get_path(request));
    auto call = read_call(request, table, caller, *kept);
    if (call && call.value().stale) return answer_stale(request);
    const std::string kept_as = call ? call.value().kept : "";
    g_object_ref(request);
    const auto reply = [request, kept_as](Result<commands::Answer> result) {
      answer_call(request, std::move(result), kept_as);
      mark_step("answered");
      g_object_unref(request);
    };
    if (!call) return reply(call.failure());
    if (call.value().caller != caller) return reply(fail(not_our_page));
    Done done;
    if (const std::string lent = call.value().lent; !lent.empty()) {
      // The body is the kept text itself: it comes back once the command is done with it.
      done = [kept = std::weak_ptr(kept), kept_as, lent](commands::Arguments args) {
        if (const auto still = kept.lock()) take_back(*still, kept_as, std::move(args[lent].text));
      };
    }
    mark_step("dispatched");
    dispatch(call.value().command, std::move(call.value().args), reply, std::move(done));
  }

  /// Checks a call and runs its command where it belongs; `reply` and `done` run on the main loop.
  void dispatch(const std::string& name, commands::Arguments args, commands::Reply reply, Done done = {}) {
    const auto finish = [&done](commands::Arguments& used) {
      if (done) done(std::move(used));
    };
    if (auto refusal = table.refusal(name, args)) {
      reply(fail(*refusal));
      return finish(args);
    }
    const commands::Command* command = table.find(name);
    if (command->executor == commands::Executor::main_loop) {
      // A command of the main loop takes what it keeps of its arguments before it returns.
      command->run(args, std::move(reply));
      return finish(args);
    }
    worker.post([command, args = std::move(args), reply = std::move(reply), done = std::move(done)]() mutable {
      mark_step("started");
      command->run(args, [reply](Result<commands::Answer> result) {
        mark_step("ran");
        post_to_main_loop([reply, result = std::move(result)]() mutable { reply(std::move(result)); });
      });
      // A command has its arguments only for the call, and only reads them.
      if (done) post_to_main_loop([done, args = std::move(args)]() mutable { done(std::move(args)); });
    });
  }
};

Bridge::Bridge(commands::CommandTable table) : m_state(std::make_unique<State>()) { m_state->table = std::move(table); }

Bridge::~Bridge() = default;

void Bridge::handle_request(WebKitURISchemeRequest* request) { m_state->handle_request(request); }

void Bridge::attach(WebKitUserContentManager* manager, const std::string& own_prefix) {
  const std::string source = bridge_script(own_prefix, m_state->caller);
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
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
