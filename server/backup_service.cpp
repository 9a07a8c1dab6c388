#include "backup_service.h"

#include "exchange_shape.h"
#include "folder_backup_store.h"
#include "storage.h"
#include "text.h"

namespace lanxi::server {
namespace {

Response named(std::string_view name) { return json_response(200, json::Value{{"name", name}}); }

BackupStore& store_of(const BackupSettings& settings, std::unique_ptr<BackupStore>& own) {
  if (settings.store) return *settings.store;
  own = std::make_unique<FolderBackupStore>(settings.directory);
  return *own;
}

}  // namespace

BackupService::BackupService(BackupSettings settings, const TokenSet& tokens, const Clock& clock)
    : m_settings(std::move(settings)), m_tokens(tokens), m_clock(clock), m_store(store_of(m_settings, m_own_store)) {
  while (m_settings.base_path.size() > 1 && m_settings.base_path.back() == '/') m_settings.base_path.pop_back();
}

bool BackupService::owns(std::string_view path) const { return segments_below(path, m_settings.base_path).has_value(); }

std::variant<Response, BackupService::Route> BackupService::route(const Request& head) const {
  const auto segments = segments_below(head.path, m_settings.base_path);
  if (!segments || segments->size() != 3 || ((*segments)[0] != "upload" && (*segments)[0] != "latest")) {
    return error_response(404, "没有这个地址");
  }
  const bool upload = (*segments)[0] == "upload";
  if (head.method != (upload ? "POST" : "GET")) return error_response(405, "不支持这个请求方法");
  const std::string token = upload || !head.header("X-Backup-Token").empty()
                                ? std::string(head.header("X-Backup-Token"))
                                : query_value(head.query, "token").value_or("");
  auto space = m_tokens.name_of(token);
  if (!space) return error_response(401, "备份口令不对");
  if (!is_version_segment((*segments)[1])) return error_response(400, "版本段不对，应为 v 加版本号，例如 v1.1.0");
  if (!is_platform_segment((*segments)[2])) return error_response(400, "平台段不对，应为 pc 或 app");
  const std::string_view id = head.header("X-Backup-ID");
  if (upload && !id.empty() && !is_upload_id(id)) return error_response(400, "备份编号（X-Backup-ID）格式不对");
  return Route{upload, {std::move(*space), std::string((*segments)[1]), std::string((*segments)[2])}};
}

std::optional<Response> BackupService::screen(const Request& head) const {
  auto routed = route(head);
  if (auto* refusal = std::get_if<Response>(&routed)) return std::move(*refusal);
  return std::nullopt;
}

Response BackupService::handle(const Request& request) {
  auto routed = route(request);
  if (auto* refusal = std::get_if<Response>(&routed)) return std::move(*refusal);
  const auto& to = std::get<Route>(routed);
  return to.upload ? upload(request, to) : latest(to);
}

Response BackupService::upload(const Request& request, const Route& route) {
  if (auto shape = check_exchange_shape(request.body); !shape) return error_response(400, shape.message());
  // Without an id every request is a new upload; the client always sends one.
  const std::string id =
      request.header("X-Backup-ID").empty() ? random_hex_id() : std::string(request.header("X-Backup-ID"));
  const auto& limits = m_settings.limits;
  const auto answer = m_store.store(route.place, id, request.body, limits, m_clock.wall());
  switch (answer.outcome) {
    case StoreOutcome::done:
      return named(answer.name);
    case StoreOutcome::over_versions:
      return error_response(507, "备份空间已满（最多保留 " + std::to_string(limits.versions) +
                                     " 个版本的备份），这次没有保存；已有的备份都还在");
    case StoreOutcome::over_bytes:
      return error_response(
          507, "备份空间已满（最多 " + size_text(limits.space_bytes) + "），这次没有保存；已有的备份都还在");
    case StoreOutcome::unavailable:
      return busy_response();
    default:
      return error_response(500, "服务器保存失败，请稍后再试");
  }
}

Response BackupService::latest(const Route& route) {
  auto answer = m_store.latest(route.place);
  switch (answer.outcome) {
    case StoreOutcome::done:
      return raw_json_response(200, std::move(answer.body));
    case StoreOutcome::missing:
      return error_response(404, "还没有这个版本和平台的备份");
    case StoreOutcome::unavailable:
      return busy_response();
    default:
      return error_response(500, "服务器读取备份失败，请稍后再试");
  }
}

std::vector<std::string> BackupService::prepare() const { return m_store.prepare(m_tokens, m_settings.limits); }

}  // namespace lanxi::server
