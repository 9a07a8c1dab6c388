#include "edit_service.h"

#include <algorithm>
#include <vector>

#include "exchange_shape.h"
#include "json/json_check.h"
#include "json/json_scan.h"
#include "text.h"

namespace lanxi::server {
namespace {

constexpr std::string_view name_rule = "文件名只能用字母、数字、下划线、短横线";
constexpr size_t max_holder_bytes = 100;

/// The fields a request body may carry; `content` is the document's own text, a
/// view of the request's body.
struct EditBody {
  std::optional<std::string> name;
  std::optional<std::string_view> content;
  std::optional<std::string> etag;
  std::optional<std::string> holder;
};

/// Read in place after the strict reader's check, which holds nothing but the
/// nesting: a large document is never copied or parsed into a tree.
Result<EditBody> parse_body(std::string_view body) {
  EditBody fields;
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return fields;
  if (json::json_fault(body)) return fail("请求内容不是有效的 JSON");
  const std::string_view root = json::value_at(body).raw;
  if (root.front() != '{') return fail("请求内容应该是一个 JSON 对象");
  std::optional<std::string> fault;
  json::for_each_member(root, [&](const std::string& name, std::string_view value) {
    if (fault || value == "null") return;
    if (name == "content") {
      // The document is kept byte for byte as the page sent it.
      if (value.front() != '{') fault = "content 应该是一份导出文件（JSON 对象）";
      fields.content = value;
    } else if (name == "name" || name == "etag" || name == "holder") {
      if (value.front() != '"') fault = name + " 应该是文字";
      (name == "name" ? fields.name : name == "etag" ? fields.etag : fields.holder) = json::string_text(value);
    }
  });
  if (fault) return fail(*fault);
  return fields;
}

/// Who is acting: the body's `holder`, else the X-Holder header, whose value a
/// browser can only send as ASCII, so percent-escapes in it are decoded.
Result<std::string> holder_of(const Request& request, const EditBody& body) {
  std::string holder = body.holder.value_or("");
  if (holder.empty()) holder = percent_decode(request.header("X-Holder")).value_or("");
  const bool control = std::any_of(holder.begin(), holder.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  if (holder.empty() || holder.size() > max_holder_bytes || control || !json::is_valid_utf8(holder)) {
    return fail("缺少有效的持有人（X-Holder）");
  }
  return holder;
}

/// The part of a holder id that people read: the name before "#".
std::string display_name(const std::string& holder) {
  const std::string name = holder.substr(0, holder.find('#'));
  return name.empty() ? "他人" : name;
}

Response ok_response() { return json_response(200, json::Value{{"ok", true}}); }

Response storage_failure(EditOutcome outcome) {
  return outcome == EditOutcome::unavailable ? busy_response() : error_response(500, "服务器保存失败，请稍后再试");
}

json::Value lease_value(const std::optional<LeaseView>& lease) {
  if (!lease) return nullptr;
  return json::Value{{"holder", lease->holder}, {"expires_at", lease->expires_at}};
}

EditStore& store_of(const EditSettings& settings, const Clock& clock, std::unique_ptr<EditStore>& own) {
  if (settings.store) return *settings.store;
  own = std::make_unique<FolderEditStore>(settings.directory, settings.lease, clock);
  return *own;
}

}  // namespace

EditService::EditService(EditSettings settings, const TokenSet& tokens, const Clock& clock)
    : m_settings(std::move(settings)),
      m_tokens(tokens),
      m_clock(clock),
      m_static(m_settings.static_dir),
      m_store(store_of(m_settings, clock, m_own_store)) {}

void EditService::prepare() const { m_store.prepare(); }

std::optional<Response> EditService::screen(const Request& head) const {
  const auto segments = segments_below(head.path, "/api");
  if (!segments) {
    if (head.method != "GET" && head.method != "HEAD") return error_response(405, "不支持这个请求方法");
    return std::nullopt;
  }
  if (!m_tokens.accepts(head.header("X-Edit-Token"))) return error_response(401, "口令不对");
  const size_t count = segments->size();
  if (count == 0 || count > 3 || (*segments)[0] != "files" || (count == 3 && (*segments)[2] != "lock")) {
    return error_response(404, "没有这个地址");
  }
  if (count >= 2 && !is_file_name(percent_decode((*segments)[1]).value_or(""))) {
    return error_response(400, name_rule);
  }
  const std::string& method = head.method;
  const bool allowed = count == 1   ? (method == "GET" || method == "POST")
                       : count == 2 ? (method == "GET" || method == "PUT" || method == "DELETE")
                                    : (method == "POST" || method == "DELETE");
  if (!allowed) return error_response(405, "不支持这个请求方法");
  return std::nullopt;
}

Response EditService::handle(const Request& request) {
  if (auto refusal = screen(request)) return *refusal;
  const auto segments = segments_below(request.path, "/api");
  if (!segments) return m_static.serve(request);
  if (segments->size() == 1) return request.method == "GET" ? list() : create(request);
  const std::string name = *percent_decode((*segments)[1]);
  if (segments->size() == 3) return request.method == "POST" ? take_lock(request, name) : release_lock(request, name);
  if (request.method == "GET") return read(name);
  return request.method == "PUT" ? save(request, name) : remove(request, name);
}

bool EditService::is_lease(const Request& head) const {
  const auto segments = segments_below(head.path, "/api");
  return segments && segments->size() == 3 && (*segments)[0] == "files" && (*segments)[2] == "lock";
}

Response EditService::list() {
  auto answer = m_store.list();
  if (answer.outcome != StoreOutcome::done) {
    return answer.outcome == StoreOutcome::unavailable ? busy_response()
                                                       : error_response(500, "服务器读取文件失败，请稍后再试");
  }
  json::Value files = json::Value::array();
  for (const auto& file : answer.files) {
    files.push_back({{"name", file.name},
                     {"records", file.records},
                     {"updated_at", file.updated_at},
                     {"lock", lease_value(file.lease)}});
  }
  return json_response(200, json::Value{{"files", std::move(files)}});
}

Response EditService::create(const Request& request) {
  auto body = parse_body(request.body);
  if (!body) return error_response(400, body.message());
  const std::string name = body.value().name.value_or("");
  if (!is_file_name(name)) return error_response(400, name_rule);
  const std::string empty = body.value().content ? "" : empty_exchange_file(iso_utc(m_clock.wall()));
  const std::string_view content = body.value().content.value_or(empty);
  const auto shape = check_exchange_shape_of_json(content);
  if (!shape) return error_response(400, shape.message());
  const auto answer = m_store.create(name, content, shape.value().live_records);
  if (answer.outcome == EditOutcome::exists) return error_response(409, "已经有名为「" + name + "」的文件了");
  if (answer.outcome != EditOutcome::done) return storage_failure(answer.outcome);
  return json_response(201, json::Value{{"name", name}});
}

Response EditService::read(const std::string& name) {
  const auto file = m_store.read(name);
  if (file.outcome == StoreOutcome::missing) return error_response(404, "没有这个文件");
  if (file.outcome == StoreOutcome::unavailable) return busy_response();
  if (file.outcome != StoreOutcome::done) return error_response(500, "服务器读取文件失败，请稍后再试");
  return raw_json_response(
      200, json::write_with_raw_member(json::Value{{"etag", file.etag}, {"lock", lease_value(file.lease)}}, "content",
                                       file.content));
}

Response EditService::save(const Request& request, const std::string& name) {
  auto body = parse_body(request.body);
  if (!body) return error_response(400, body.message());
  const auto holder = holder_of(request, body.value());
  if (!holder) return error_response(400, holder.message());
  if (!body.value().content) return error_response(400, "缺少要保存的内容（content）");
  if (!body.value().etag) return error_response(400, "缺少版本标记（etag）");
  const std::string_view content = *body.value().content;
  const auto shape = check_exchange_shape_of_json(content);
  if (!shape) return error_response(400, shape.message());
  const auto answer = m_store.save(name, holder.value(), *body.value().etag, content, shape.value().live_records);
  switch (answer.outcome) {
    case EditOutcome::done:
      return json_response(200, json::Value{{"etag", answer.etag}});
    case EditOutcome::missing:
      return error_response(404, "没有这个文件");
    case EditOutcome::barred:
      return error_response(409, "「" + display_name(answer.lease->holder) + "」正在编辑这份文件，你的修改没有保存");
    case EditOutcome::stale:
      return error_response(409, "文件已被别人改过，请刷新后再改");
    default:
      return storage_failure(answer.outcome);
  }
}

Response EditService::remove(const Request& request, const std::string& name) {
  // Without a holder the file can only be deleted while nobody holds its lock.
  const auto holder = holder_of(request, EditBody{});
  const auto answer = m_store.remove(name, holder ? holder.value() : std::string());
  switch (answer.outcome) {
    case EditOutcome::done:
      return ok_response();
    case EditOutcome::missing:
      return error_response(404, "没有这个文件");
    case EditOutcome::barred:
      return error_response(409, "「" + display_name(answer.lease->holder) + "」正在编辑这份文件，不能删除");
    case EditOutcome::unavailable:
      return busy_response();
    default:
      return error_response(500, "服务器删除文件失败，请稍后再试");
  }
}

Response EditService::take_lock(const Request& request, const std::string& name) {
  auto body = parse_body(request.body);
  if (!body) return error_response(400, body.message());
  const auto holder = holder_of(request, body.value());
  if (!holder) return error_response(400, holder.message());
  const auto answer = m_store.take_lease(name, holder.value());
  switch (answer.outcome) {
    case EditOutcome::done:
      return json_response(200, json::Value{{"lock", lease_value(answer.lease)}});
    case EditOutcome::missing:
      return error_response(404, "没有这个文件");
    case EditOutcome::barred:
      return json_response(409, json::Value{{"error", "「" + display_name(answer.lease->holder) + "」正在编辑这份文件"},
                                            {"lock", lease_value(answer.lease)}});
    default:
      return storage_failure(answer.outcome);
  }
}

Response EditService::release_lock(const Request& request, const std::string& name) {
  auto body = parse_body(request.body);
  if (!body) return error_response(400, body.message());
  const auto holder = holder_of(request, body.value());
  if (!holder) return error_response(400, holder.message());
  const auto answer = m_store.release_lease(name, holder.value());
  if (answer.outcome == EditOutcome::barred) {
    return error_response(409, "这份文件的锁在「" + display_name(answer.lease->holder) + "」手里，只有持有人能解锁");
  }
  if (answer.outcome != EditOutcome::done) return storage_failure(answer.outcome);
  return ok_response();
}

}  // namespace lanxi::server
