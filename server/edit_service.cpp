#include "edit_service.h"

#include <openssl/sha.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "exchange_shape.h"
#include "fileio/atomic_file.h"
#include "json/json_check.h"
#include "json/json_scan.h"
#include "storage.h"
#include "text.h"

namespace lanxi::server {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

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

std::int64_t mtime_ns_of(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

Response ok_response() { return json_response(200, json::Value{{"ok", true}}); }

Response storage_failure() { return error_response(500, "服务器保存失败，请稍后再试"); }

}  // namespace

bool is_file_name(std::string_view name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string etag_of(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  ::SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

EditService::EditService(EditSettings settings, const TokenSet& tokens, const Clock& clock)
    : m_settings(std::move(settings)),
      m_tokens(tokens),
      m_clock(clock),
      m_static(m_settings.static_dir),
      m_leases(m_settings.lease) {}

void EditService::prepare() const {
  fs::create_directories(m_settings.directory / "files");
  fs::create_directories(m_settings.directory / "recycle");
  remove_leftover_temps(m_settings.directory / "files");
}

fs::path EditService::file_path(const std::string& name) const {
  return m_settings.directory / "files" / (name + ".json");
}

bool EditService::exists(const std::string& name) const {
  std::error_code error;
  return fs::is_regular_file(file_path(name), error);
}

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
  // Leases are atomic in their own table; a lock taken while a save is being written
  // is simply later than that save, and the etag keeps the holder from overwriting it.
  if (segments->size() == 3) return request.method == "POST" ? take_lock(request, name) : release_lock(request, name);
  KeyedMutex::Guard guard(m_files, name);
  if (request.method == "GET") return read(name);
  return request.method == "PUT" ? save(request, name) : remove(request, name);
}

bool EditService::is_quick(const Request& head) const {
  const auto segments = segments_below(head.path, "/api");
  return segments && segments->size() == 3 && (*segments)[0] == "files" && (*segments)[2] == "lock";
}

json::Value EditService::lock_value(const std::string& name) const {
  const auto now = m_clock.steady();
  const auto lease = m_leases.live(name, now);
  if (!lease) return nullptr;
  const auto expires_at =
      m_clock.wall() + std::chrono::duration_cast<std::chrono::system_clock::duration>(lease->expires - now);
  return json::Value{{"holder", lease->holder}, {"expires_at", iso_utc(expires_at)}};
}

std::optional<EditService::Cached> EditService::describe(const std::string& name) {
  struct stat info {};
  if (::stat(file_path(name).c_str(), &info) != 0) return std::nullopt;
  {
    std::lock_guard lock(m_cache_mutex);
    const auto found = m_cache.find(name);
    if (found != m_cache.end() && found->second.size == info.st_size && found->second.mtime_ns == mtime_ns_of(info)) {
      return found->second;
    }
  }
  // Changed outside the server, or not seen since the start: read it once.
  const auto read = fileio::read_file(file_path(name));
  if (read.missing || !read.error.empty()) return std::nullopt;
  const auto shape = check_exchange_shape(read.bytes);
  remember(name, etag_of(read.bytes), shape ? shape.value().live_records : 0);
  std::lock_guard lock(m_cache_mutex);
  return m_cache[name];
}

void EditService::remember(const std::string& name, const std::string& etag, size_t live_records) {
  struct stat info {};
  if (::stat(file_path(name).c_str(), &info) != 0) return;
  const auto modified = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(mtime_ns_of(info))));
  std::lock_guard lock(m_cache_mutex);
  m_cache[name] = Cached{etag, live_records, iso_utc(modified), info.st_size, mtime_ns_of(info)};
}

Response EditService::list() {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(m_settings.directory / "files", error), end; !error && it != end;
       it.increment(error)) {
    const std::string file = it->path().filename().string();
    if (!file.ends_with(".json")) continue;
    std::string name = file.substr(0, file.size() - 5);
    if (is_file_name(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  json::Value files = json::Value::array();
  for (const auto& name : names) {
    KeyedMutex::Guard guard(m_files, name);
    const auto described = describe(name);
    if (!described) continue;  // deleted meanwhile
    files.push_back({{"name", name},
                     {"records", described->live_records},
                     {"updated_at", described->updated_at},
                     {"lock", lock_value(name)}});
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

  KeyedMutex::Guard guard(m_files, name);
  if (exists(name)) return error_response(409, "已经有名为「" + name + "」的文件了");
  // A lease left from a deleted file of the same name goes before the new file appears.
  m_leases.forget(name);
  if (store_atomically(file_path(name), content)) return storage_failure();
  remember(name, etag_of(content), shape.value().live_records);
  return json_response(201, json::Value{{"name", name}});
}

Response EditService::read(const std::string& name) {
  auto bytes = fileio::read_file(file_path(name));
  if (bytes.missing) return error_response(404, "没有这个文件");
  if (!bytes.error.empty()) return error_response(500, "服务器读取文件失败，请稍后再试");
  const std::string etag = etag_of(bytes.bytes);
  return raw_json_response(200, json::write_with_raw_member(json::Value{{"etag", etag}, {"lock", lock_value(name)}},
                                                            "content", bytes.bytes));
}

Response EditService::save(const Request& request, const std::string& name) {
  auto body = parse_body(request.body);
  if (!body) return error_response(400, body.message());
  const auto holder = holder_of(request, body.value());
  if (!holder) return error_response(400, holder.message());
  if (!body.value().content) return error_response(400, "缺少要保存的内容（content）");
  if (!body.value().etag) return error_response(400, "缺少版本标记（etag）");
  const auto current = describe(name);
  if (!current) return error_response(404, "没有这个文件");
  if (const auto lease = m_leases.barring(name, holder.value(), m_clock.steady())) {
    return error_response(409, "「" + display_name(lease->holder) + "」正在编辑这份文件，你的修改没有保存");
  }
  if (*body.value().etag != current->etag) return error_response(409, "文件已被别人改过，请刷新后再改");
  const std::string_view content = *body.value().content;
  const auto shape = check_exchange_shape_of_json(content);
  if (!shape) return error_response(400, shape.message());
  if (store_atomically(file_path(name), content)) return storage_failure();
  const std::string etag = etag_of(content);
  remember(name, etag, shape.value().live_records);
  return json_response(200, json::Value{{"etag", etag}});
}

Response EditService::remove(const Request& request, const std::string& name) {
  if (!exists(name)) return error_response(404, "没有这个文件");
  // Without a holder the file can only be deleted while nobody holds its lock.
  const auto holder = holder_of(request, EditBody{});
  if (const auto lease = m_leases.barring(name, holder ? holder.value() : std::string(), m_clock.steady())) {
    return error_response(409, "「" + display_name(lease->holder) + "」正在编辑这份文件，不能删除");
  }
  // Recycled copies keep the time of deletion; a number keeps two deletions in one millisecond apart.
  const fs::path recycle = m_settings.directory / "recycle";
  std::string stamp = iso_utc(m_clock.wall());
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  fs::path target = recycle / (name + "." + stamp + ".json");
  std::error_code error;
  for (int n = 2; fs::exists(target, error); ++n) {
    target = recycle / (name + "." + stamp + "-" + std::to_string(n) + ".json");
  }
  fs::rename(file_path(name), target, error);
  if (error) return error_response(500, "服务器删除文件失败，请稍后再试");
  if (fileio::sync_directory(recycle) || fileio::sync_directory(file_path(name).parent_path())) {
    return storage_failure();
  }
  m_leases.forget(name);
  std::lock_guard lock(m_cache_mutex);
  m_cache.erase(name);
  return ok_response();
}

Response EditService::take_lock(const Request& request, const std::string& name) {
  auto body = parse_body(request.body);
  if (!body) return error_response(400, body.message());
  const auto holder = holder_of(request, body.value());
  if (!holder) return error_response(400, holder.message());
  if (!exists(name)) return error_response(404, "没有这个文件");
  const auto answer = m_leases.take(name, holder.value(), m_clock.steady());
  if (answer.outcome == LeaseOutcome::held_by_other) {
    return json_response(409, json::Value{{"error", "「" + display_name(answer.lease->holder) + "」正在编辑这份文件"},
                                          {"lock", lock_value(name)}});
  }
  return json_response(200, json::Value{{"lock", lock_value(name)}});
}

Response EditService::release_lock(const Request& request, const std::string& name) {
  auto body = parse_body(request.body);
  if (!body) return error_response(400, body.message());
  const auto holder = holder_of(request, body.value());
  if (!holder) return error_response(400, holder.message());
  const auto answer = m_leases.release(name, holder.value(), m_clock.steady());
  if (answer.outcome == LeaseOutcome::held_by_other) {
    return error_response(409, "这份文件的锁在「" + display_name(answer.lease->holder) + "」手里，只有持有人能解锁");
  }
  return ok_response();
}

}  // namespace lanxi::server
