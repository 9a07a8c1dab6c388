#include "framework/gtk/bridge_request.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "framework/text_splice.h"
#include "json/json_check.h"

namespace lanxi::framework::gtk {
namespace {

using commands::ArgValue;
using commands::ValueKind;

constexpr const char* caller_header = "X-Lanxi-Caller";
constexpr const char* args_header = "X-Lanxi-Args";
constexpr const char* body_header = "X-Lanxi-Body";
constexpr const char* body_length_header = "X-Lanxi-Body-Length";
constexpr const char* keep_header = "X-Lanxi-Keep";
constexpr const char* base_header = "X-Lanxi-Base";
constexpr const char* splice_header = "X-Lanxi-Splice";
constexpr const char* kept_header = "X-Lanxi-Kept";
constexpr const char* answer_header = "X-Lanxi-Answer";
constexpr const char* not_a_call = "无效的调用：应为带参数的 POST 请求";

/// Percent-encoded text decoded, NUL characters included; nullopt when malformed.
std::optional<std::string> percent_decoded(const char* escaped) {
  GBytes* bytes = g_uri_unescape_bytes(escaped, -1, nullptr, nullptr);
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

/// A header's percent-encoded UTF-8 text, decoded; nullopt when absent or malformed.
std::optional<std::string> decoded_header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? percent_decoded(value) : std::nullopt;
}

/// How many bytes a body of `units` UTF-16 code units usually takes: a notebook
/// is mostly ASCII with some Chinese. Only where to start; a larger one is read too.
size_t likely_body_size(SoupMessageHeaders* headers) {
  constexpr size_t at_most = size_t{1} << 26;
  const char* value = headers ? soup_message_headers_get_one(headers, body_length_header) : nullptr;
  const size_t units = value ? std::strtoull(value, nullptr, 10) : 0;
  return std::min(units + units / 2, at_most) + (1 << 12);
}

/// The whole body, read into a buffer that keeps the JSON check's padding behind
/// it, so that a notebook to save is checked where it lies. The buffer is sized
/// from the page's length hint at once: growing it as the bytes come costs more
/// than reading them.
Result<std::string> read_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  std::string body;
  if (!stream) return body;
  size_t length = 0;
  body.resize(likely_body_size(webkit_uri_scheme_request_get_http_headers(request)) + json::padding);
  GError* error = nullptr;
  for (;;) {
    if (body.size() - length <= json::padding) body.resize(body.size() * 2);
    const gssize count =
        g_input_stream_read(stream, body.data() + length, body.size() - json::padding - length, nullptr, &error);
    if (count <= 0) break;
    length += static_cast<size_t>(count);
  }
  g_object_unref(stream);
  if (error) {
    const std::string message = std::string("读取调用内容失败：") + error->message;
    g_error_free(error);
    return fail(message);
  }
  body.resize(length);
  return body;
}

/// An argument as the page sent it in the arguments' JSON (as read_argument does
/// for a message): texts as text, arrays and objects as their JSON text.
ArgValue argument_of(simdjson::dom::element value) {
  ArgValue arg;
  switch (value.type()) {
    case simdjson::dom::element_type::NULL_VALUE:
      arg.kind = ValueKind::null;
      break;
    case simdjson::dom::element_type::BOOL:
      arg.kind = ValueKind::boolean;
      arg.boolean = value.get_bool().value_unsafe();
      break;
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
    case simdjson::dom::element_type::DOUBLE:
      arg.kind = ValueKind::number;
      arg.number = value.get_double().value_unsafe();
      break;
    case simdjson::dom::element_type::STRING:
      arg.kind = ValueKind::text;
      arg.text = std::string(value.get_string().value_unsafe());
      break;
    case simdjson::dom::element_type::ARRAY:
    case simdjson::dom::element_type::OBJECT:
      arg.kind = value.is_array() ? ValueKind::array : ValueKind::object;
      arg.text = simdjson::minify(value);
      break;
  }
  return arg;
}

/// The body's whole text, rebuilt from the kept one when it came as changes of it,
/// and kept in turn when the page asks; nullopt when it must be sent whole.
Result<std::optional<std::string>> body_text(WebKitURISchemeRequest* request, KeptText& kept, std::string& kept_as) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  auto body = read_body(request);
  if (!body) return body.failure();
  return received_text(kept,
                       {.text = std::move(body.value()),
                        .base = soup_message_headers_get_one(headers, base_header),
                        .splices = soup_message_headers_get_one(headers, splice_header),
                        .keep = soup_message_headers_get_one(headers, keep_header) != nullptr},
                       json::padding, kept_as);
}

const char* kind_name(commands::Answer::Kind kind) {
  switch (kind) {
    case commands::Answer::Kind::null:
      return "null";
    case commands::Answer::Kind::text:
      return "text";
    case commands::Answer::Kind::json:
      return "json";
  }
  return "null";
}

void finish(WebKitURISchemeRequest* request, guint status, const char* reason, const char* answer_kind,
            std::string body, const std::string& kept = "") {
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, "text/plain; charset=utf-8");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "text/plain; charset=utf-8");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  if (answer_kind) soup_message_headers_append(headers, answer_header, answer_kind);
  if (!kept.empty()) soup_message_headers_append(headers, kept_header, kept.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

std::string request_invoke_script(const std::string& base) {
  // Arguments other than the body go as JSON; JSON.stringify escapes lone
  // surrogates, so encodeURIComponent never meets one there. A long body is kept
  // by the host, and the next long body is sent as its changes from that one:
  // the start and end they share (never splitting a surrogate pair) stay behind.
  // A body given in parts (joined) is compared part by part first, so the parts
  // both share are never joined into one text on the page. A change the host
  // cannot make is answered as a base it no longer keeps (409): the page then
  // sends the whole text at once.
  std::string script = R"JS(((send) => {
  const long = 1 << 16;
  let kept = null;
  const same = (a, b, from, to) => a.slice(from, to) === b.slice(from, to);
  const tail = (text, from, to) => text.slice(text.length - to, text.length - from);
  const sameEnd = (a, b, from, to) => tail(a, from, to) === tail(b, from, to);
  /** How far `equal(from, to)` holds from 0, up to `limit`: by blocks, then halving the last one. */
  const shared = (equal, limit) => {
    let at = 0;
    while (at + long <= limit && equal(at, at + long)) at += long;
    let upto = Math.min(at + long, limit);
    while (at < upto) {
      const middle = (at + upto + 1) >> 1;
      if (equal(at, middle)) at = middle;
      else upto = middle - 1;
    }
    return at;
  };
  const surrogate = (unit, first) => unit >= (first ? 0xd800 : 0xdc00) && unit <= (first ? 0xdbff : 0xdfff);
  const lengthOf = (parts) => parts.reduce((sum, part) => sum + part.length, 0);
  /** The change from the parts `before` to `after`: [start, end, the text between] in UTF-16 units. */
  const change = (before, after) => {
    const most = Math.min(before.length, after.length);
    let first = 0;
    while (first < most && before[first] === after[first]) first += 1;
    let last = 0;
    while (last < most - first && before[before.length - 1 - last] === after[after.length - 1 - last]) last += 1;
    // A pair split between two parts is compared whole, within the parts that differ.
    while (first > 0 && surrogate(after[first - 1].charCodeAt(after[first - 1].length - 1), true)) first -= 1;
    while (last > 0 && surrogate(after[after.length - last].charCodeAt(0), false)) last -= 1;
    const old = before.slice(first, before.length - last).join("");
    const now = after.slice(first, after.length - last).join("");
    let start = shared((from, to) => same(old, now, from, to), Math.min(old.length, now.length));
    if (start > 0 && surrogate(now.charCodeAt(start - 1), true)) start -= 1;
    let end = shared((from, to) => sameEnd(old, now, from, to), Math.min(old.length, now.length) - start);
    if (end > 0 && surrogate(now.charCodeAt(now.length - end), false)) end -= 1;
    return [lengthOf(after.slice(0, first)) + start, lengthOf(after.slice(after.length - last)) + end, now.slice(start, now.length - end)];
  };
  /**
   * The changes from `before` to `after` as the host makes them, one after another:
   * [[start, end, units] of each, the texts between joined]. The last part (a
   * document's tail, whose time changes with every save) is a change of its own, so
   * that a change near the start does not carry everything up to the tail.
   */
  const changes = (before, after) => {
    const [lastBefore, lastAfter] = [before[before.length - 1], after[after.length - 1]];
    const apart = before.length > 1 && after.length > 1 && !surrogate(lastBefore.charCodeAt(0), false) && !surrogate(lastAfter.charCodeAt(0), false);
    if (!apart) {
      const [start, end, between] = change(before, after);
      return [[[start, end, lengthOf(after)]], between];
    }
    const head = lengthOf(before) - lastBefore.length;
    const [tailStart, tailEnd, tailBetween] = change([lastBefore], [lastAfter]);
    const [start, end, between] = change(before.slice(0, -1), after.slice(0, -1));
    const tailChange = [head + tailStart, tailEnd, head + lastAfter.length];
    return [[tailChange, [start, end + lastAfter.length, lengthOf(after)]], tailBetween + between];
  };
  const post = (command, headers, body) =>
    send(BASE + encodeURIComponent(String(command)), { method: "POST", headers, body, cache: "no-store" });
  return async (command, args, caller, partsOf) => {
    const all = args !== null && typeof args === "object" ? args : {};
    const rest = {};
    let bodyName = null;
    let parts = [];
    let length = 0;
    for (const [name, value] of Object.entries(all)) {
      const given = typeof value === "string" ? [value] : partsOf.get(value);
      if (given === undefined) {
        rest[name] = value;
        continue;
      }
      const size = lengthOf(given);
      if (bodyName === null || size > length) {
        if (bodyName !== null) rest[bodyName] = parts.join("");
        [bodyName, parts, length] = [name, given, size];
      } else {
        rest[name] = given.join("");
      }
    }
    const headers = { "X-Lanxi-Caller": caller, "X-Lanxi-Args": encodeURIComponent(JSON.stringify(rest)) };
    if (bodyName !== null) {
      headers["X-Lanxi-Body"] = encodeURIComponent(bodyName);
      headers["X-Lanxi-Body-Length"] = String(length);
    }
    const keep = length >= long;
    let response = null;
    if (keep && kept !== null) {
      const [splices, between] = changes(kept.parts, parts);
      const splice = {
        ...headers,
        "X-Lanxi-Body-Length": String(between.length),
        "X-Lanxi-Keep": "1",
        "X-Lanxi-Base": kept.id,
        "X-Lanxi-Splice": splices.map((each) => each.join(",")).join(";"),
      };
      response = await post(command, splice, between);
      if (response.status === 409) response = null;
    }
    if (response === null) response = await post(command, keep ? { ...headers, "X-Lanxi-Keep": "1" } : headers, parts.join(""));
    // A body that is not kept ends the host's kept text too.
    if (keep || bodyName !== null) {
      const id = response.headers.get("X-Lanxi-Kept");
      kept = keep && id ? { id, parts } : null;
    }
    const text = await response.text();
    if (!response.ok) throw new Error(text);
    const kind = response.headers.get("X-Lanxi-Answer");
    return kind === "text" ? text : kind === "json" ? JSON.parse(text) : null;
  };
})(window.fetch.bind(window)))JS";
  script.replace(script.find("BASE"), 4, "\"" + base + "\"");
  return script;
}

Result<RequestCall> read_call(WebKitURISchemeRequest* request, const commands::CommandTable& table,
                              const std::string& caller, KeptText& kept) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const std::string path = webkit_uri_scheme_request_get_path(request);
  const auto args_text = decoded_header(headers, args_header);
  if (!method || std::string_view(method) != "POST" || !args_text || path.size() <= call_path.size()) {
    return fail(not_a_call);
  }
  RequestCall call;
  call.command = percent_decoded(path.c_str() + call_path.size()).value_or("");
  call.caller = decoded_header(headers, caller_header).value_or("");
  if (call.caller != caller) return call;

  simdjson::dom::parser parser;
  simdjson::dom::object members;
  if (parser.parse(simdjson::padded_string(*args_text)).get_object().get(members)) return fail(not_a_call);
  const auto body_name = decoded_header(headers, body_header);
  const commands::Command* found = table.find(call.command);
  if (!found) return call;
  for (const auto& param : found->params) {
    if (body_name && *body_name == param.name) {
      auto text = body_text(request, kept, call.kept);
      if (!text) return text.failure();
      if (!text.value()) {
        call.stale = true;
        return call;
      }
      call.args[param.name] = ArgValue{ValueKind::text, std::move(*text.value())};
      if (kept.lent && call.kept == kept.id) call.lent = param.name;
      continue;
    }
    simdjson::dom::element value;
    call.args[param.name] = members[param.name].get(value) ? ArgValue{} : argument_of(value);
  }
  return call;
}

void answer_call(WebKitURISchemeRequest* request, Result<commands::Answer> result, const std::string& kept) {
  if (result) {
    if (auto why = undeliverable(result.value())) result = fail(*why);
  }
  if (!result) return finish(request, 500, "Refused", nullptr, result.message(), kept);
  commands::Answer answer = std::move(result).value();
  finish(request, 200, "OK", kind_name(answer.kind), std::move(answer.value), kept);
}

void answer_stale(WebKitURISchemeRequest* request) { finish(request, 409, "Send Whole", nullptr, ""); }

std::optional<std::string> undeliverable(const commands::Answer& answer) {
  const bool fine = answer.kind == commands::Answer::Kind::null ||
                    (answer.kind == commands::Answer::Kind::text && json::is_valid_utf8(answer.value)) ||
                    (answer.kind == commands::Answer::Kind::json && json::is_valid_json(answer.value));
  if (fine) return std::nullopt;
  return "主程序的应答无法交给页面：不是有效的 UTF-8 文本或 JSON";
}

}  // namespace lanxi::framework::gtk
