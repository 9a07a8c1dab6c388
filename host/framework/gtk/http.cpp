// The page's HTTP client on libsoup: fetch prepares a request, fetch_send sends it
// and answers the status and headers, fetch_read_body answers the body text.
// Only URLs under the backup base URL are reached, and redirects are never followed.

#include <simdjson.h>

#include <map>
#include <memory>
#include <string>

#include "framework/gtk/gtk_parts.h"
#include "framework/gtk/http_uri.h"
#include "json/json_check.h"
#include "json/json_write.h"

namespace lanxi::framework::gtk {
namespace {

using commands::Answer;
using commands::Arguments;
using commands::ValueKind;

struct Request {
  SoupMessage* message = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  GBytes* body = nullptr;

  Request() = default;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  ~Request() {
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    if (message) g_object_unref(message);
    if (body) g_bytes_unref(body);
  }
};

class HttpClient {
 public:
  explicit HttpClient(const std::string& base_url) : m_base(parse_http_uri(base_url)) {
    m_session = soup_session_new_with_options("timeout", 60u, "idle-timeout", 60u, nullptr);
#ifdef LANXI_AUTOMATION
    trust_test_certificate();
#endif
  }
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient() { g_object_unref(m_session); }

  Result<Answer> prepare(const Arguments& args) {
    const std::string& url = args.at("url").text;
    // The message is made from the very parse that the allow-list judged.
    const UriPtr uri = parse_http_uri(url);
    if (!m_base || !uri || !url_allowed(parts_of(m_base.get()), parts_of(uri.get()))) {
      return fail("不允许访问该地址：" + url);
    }
    const std::string& method = args.at("method").text;
    SoupMessage* message = soup_message_new_from_uri(method.c_str(), uri.get());
    if (!message) return fail("无效的请求地址：" + url);
    soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    if (auto error = add_headers(message, args)) {
      g_object_unref(message);
      return fail(*error);
    }
    auto body = args.find("body");
    if (body != args.end() && body->second.kind == ValueKind::text) {
      GBytes* bytes = g_bytes_new(body->second.text.data(), body->second.text.size());
      const char* type = soup_message_headers_get_content_type(soup_message_get_request_headers(message), nullptr);
      soup_message_set_request_body_from_bytes(message, type ? type : "text/plain;charset=UTF-8", bytes);
      g_bytes_unref(bytes);
    }
    const int id = ++m_last_id;
    m_requests[id] = std::make_unique<Request>();
    m_requests[id]->message = message;
    return Answer::json(json::write(json::Value{{"rid", id}}));
  }

  void send(const Arguments& args, commands::Reply reply) {
    Request* request = find(args);
    if (!request) return reply(fail("请求不存在或已取消"));
    struct Pending {
      HttpClient* client;
      int id;
      commands::Reply reply;
    };
    auto* pending = new Pending{this, static_cast<int>(args.at("rid").number), std::move(reply)};
    soup_session_send_and_read_async(
        m_session, request->message, G_PRIORITY_DEFAULT, request->cancellable,
        [](GObject* session, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Pending> state(static_cast<Pending*>(data));
          GError* error = nullptr;
          GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(session), result, &error);
          Request* sent = state->client->find_id(state->id);
          if (!body) {
            state->reply(fail(std::string("网络请求失败：") + (error ? error->message : "未知错误")));
            if (error) g_error_free(error);
            return;
          }
          if (!sent) {
            g_bytes_unref(body);
            return state->reply(fail("请求已取消"));
          }
          sent->body = body;
          state->reply(Answer::json(describe_response(sent->message)));
        },
        pending);
  }

  Result<Answer> read_body(const Arguments& args) {
    Request* request = find(args);
    if (!request || !request->body) return fail("请求不存在或尚未完成");
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(request->body, &size));
    std::string text(data ? data : "", size);
    m_requests.erase(static_cast<int>(args.at("rid").number));
    if (!json::is_valid_utf8(text)) return fail("响应内容不是有效的 UTF-8 文本");
    return Answer::text(std::move(text));
  }

  Result<Answer> cancel(const Arguments& args) {
    m_requests.erase(static_cast<int>(args.at("rid").number));
    return Answer::null();
  }

 private:
#ifdef LANXI_AUTOMATION
  /// The test build alone trusts the loopback test server's certificate (LANXI_TEST_CA_FILE)
  /// in place of the system's roots.
  void trust_test_certificate() {
    const char* file = g_getenv("LANXI_TEST_CA_FILE");
    if (!file) return;
    GError* error = nullptr;
    GTlsDatabase* database = g_tls_file_database_new(file, &error);
    if (!database) {
      g_warning("LANXI_TEST_CA_FILE: %s", error->message);
      g_error_free(error);
      return;
    }
    soup_session_set_tls_database(m_session, database);
    g_object_unref(database);
  }
#endif

  Request* find(const Arguments& args) { return find_id(static_cast<int>(args.at("rid").number)); }
  Request* find_id(int id) {
    auto found = m_requests.find(id);
    return found == m_requests.end() ? nullptr : found->second.get();
  }

  /// Headers arrive as [["name", "value"], …].
  static std::optional<std::string> add_headers(SoupMessage* message, const Arguments& args) {
    auto found = args.find("headers");
    if (found == args.end() || found->second.kind != ValueKind::array) return std::nullopt;
    simdjson::dom::parser parser;
    simdjson::dom::array pairs;
    if (parser.parse(found->second.text).get_array().get(pairs)) return "请求头格式无效";
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    for (simdjson::dom::element pair : pairs) {
      std::string_view name;
      std::string_view value;
      if (pair.at(0).get_string().get(name) || pair.at(1).get_string().get(value)) return "请求头格式无效";
      soup_message_headers_append(headers, std::string(name).c_str(), std::string(value).c_str());
    }
    return std::nullopt;
  }

  static std::string describe_response(SoupMessage* message) {
    json::Value headers = json::Value::array();
    SoupMessageHeadersIter iter;
    const char* name = nullptr;
    const char* value = nullptr;
    soup_message_headers_iter_init(&iter, soup_message_get_response_headers(message));
    while (soup_message_headers_iter_next(&iter, &name, &value)) headers.push_back(json::Value::array({name, value}));
    char* url = g_uri_to_string(soup_message_get_uri(message));
    const char* reason = soup_message_get_reason_phrase(message);
    const json::Value answer{{"status", static_cast<unsigned>(soup_message_get_status(message))},
                             {"statusText", reason ? reason : ""},
                             {"url", url},
                             {"headers", std::move(headers)}};
    g_free(url);
    return json::write(answer);
  }

  UriPtr m_base;  ///< null when there is no base: nothing is admitted
  SoupSession* m_session;
  int m_last_id = 0;
  std::map<int, std::unique_ptr<Request>> m_requests;
};

}  // namespace

void add_http_commands(commands::CommandTable& table, std::string base_url) {
#ifdef LANXI_AUTOMATION
  // The test build may be pointed at a loopback backup server; the users' binary has only its build's base.
  if (const char* test_base = g_getenv("LANXI_TEST_BACKUP_BASE_URL")) base_url = test_base;
#endif
  // The client lives as long as the process: replies may arrive until the loop stops.
  auto client = std::make_shared<HttpClient>(base_url);
  const commands::Param rid{"rid", ValueKind::number};
  table.add({"http.fetch",
             {{"method", ValueKind::text},
              {"url", ValueKind::text},
              {"headers", ValueKind::array, true},
              {"body", ValueKind::text, true}},
             commands::Executor::main_loop,
             [client](const Arguments& args, const commands::Reply& reply) { reply(client->prepare(args)); }});
  table.add(
      {"http.fetch_send", {rid}, commands::Executor::main_loop, [client](const Arguments& args, commands::Reply reply) {
         client->send(args, std::move(reply));
       }});
  table.add({"http.fetch_read_body",
             {rid},
             commands::Executor::main_loop,
             [client](const Arguments& args, const commands::Reply& reply) { reply(client->read_body(args)); }});
  for (const char* name : {"http.fetch_cancel", "http.fetch_cancel_body"}) {
    table.add(
        {name, {rid}, commands::Executor::main_loop, [client](const Arguments& args, const commands::Reply& reply) {
           reply(client->cancel(args));
         }});
  }
}

}  // namespace lanxi::framework::gtk
