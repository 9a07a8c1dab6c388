#include "backup_service.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "exchange_shape.h"
#include "fileio/atomic_file.h"
#include "storage.h"
#include "text.h"

namespace lanxi::server {
namespace {

namespace fs = std::filesystem;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr size_t stamp_length = 19;  // 20261201T100000123Z

/// The arrival stamp of an upload name, in a form that sorts by time.
std::string stamp_of(std::chrono::system_clock::time_point at) {
  const std::string iso = iso_utc(at);  // 2026-12-01T10:00:00.123Z
  std::string stamp;
  for (const char c : iso) {
    if (c != '-' && c != ':' && c != '.') stamp.push_back(c);
  }
  return stamp;
}

std::optional<std::chrono::system_clock::time_point> time_of_stamp(std::string_view stamp) {
  std::tm parts{};
  int millis = 0;
  if (std::sscanf(std::string(stamp).c_str(), "%4d%2d%2dT%2d%2d%2d%3dZ", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                  &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &millis) != 7) {
    return std::nullopt;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  return std::chrono::system_clock::from_time_t(::timegm(&parts)) + std::chrono::milliseconds(millis);
}

/// A stored upload: "{stamp}-{id}.json".
bool is_upload_name(std::string_view name) {
  if (name.size() <= stamp_length + 6 || !name.ends_with(".json") || name[stamp_length] != '-') return false;
  return time_of_stamp(name.substr(0, stamp_length)).has_value() &&
         is_upload_id(name.substr(stamp_length + 1, name.size() - stamp_length - 6));
}

/// The folder's uploads, newest first.
std::vector<std::string> uploads_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (is_upload_name(name)) names.push_back(std::move(name));
  }
  std::sort(names.rbegin(), names.rend());
  return names;
}

Response named(std::string_view name) { return json_response(200, json::Value{{"name", name}}); }

struct Route {
  std::string action;  // "upload" or "latest"
  std::string version;
  std::string platform;
};

}  // namespace

bool is_version_segment(std::string_view segment) {
  if (segment.size() < 2 || segment.size() > 40 || segment.front() != 'v') return false;
  std::string_view rest = segment.substr(1);
  const auto dash = rest.find('-');
  const std::string_view tag = dash == std::string_view::npos ? std::string_view{} : rest.substr(dash + 1);
  rest = rest.substr(0, dash);
  int parts = 0;
  bool digit_seen = false;
  for (const char c : rest) {
    if (is_digit(c)) {
      digit_seen = true;
    } else if (c == '.' && digit_seen) {
      ++parts;
      digit_seen = false;
    } else {
      return false;
    }
  }
  if (!digit_seen || parts > 3) return false;
  if (dash == std::string_view::npos) return true;
  return !tag.empty() && std::all_of(tag.begin(), tag.end(), is_alnum);
}

bool is_platform_segment(std::string_view segment) { return segment == "pc" || segment == "app"; }

bool is_upload_id(std::string_view id) {
  return !id.empty() && id.size() <= 64 &&
         std::all_of(id.begin(), id.end(), [](char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || c == '-'; });
}

BackupService::BackupService(BackupSettings settings, const TokenSet& tokens, const Clock& clock)
    : m_settings(std::move(settings)), m_tokens(tokens), m_clock(clock) {
  while (m_settings.base_path.size() > 1 && m_settings.base_path.back() == '/') m_settings.base_path.pop_back();
}

bool BackupService::owns(std::string_view path) const { return segments_below(path, m_settings.base_path).has_value(); }

fs::path BackupService::folder(const std::string& version, const std::string& platform) const {
  return m_settings.directory / version / platform;
}

std::optional<Response> BackupService::screen(const Request& head) const {
  const auto segments = segments_below(head.path, m_settings.base_path);
  if (!segments || segments->size() != 3 || ((*segments)[0] != "upload" && (*segments)[0] != "latest")) {
    return error_response(404, "没有这个地址");
  }
  const bool upload = (*segments)[0] == "upload";
  if (head.method != (upload ? "POST" : "GET")) return error_response(405, "不支持这个请求方法");
  const std::string token = upload || !head.header("X-Backup-Token").empty()
                                ? std::string(head.header("X-Backup-Token"))
                                : query_value(head.query, "token").value_or("");
  if (!m_tokens.accepts(token)) return error_response(401, "备份口令不对");
  if (!is_version_segment((*segments)[1])) return error_response(400, "版本段不对，应为 v 加版本号，例如 v1.1.0");
  if (!is_platform_segment((*segments)[2])) return error_response(400, "平台段不对，应为 pc 或 app");
  const std::string_view id = head.header("X-Backup-ID");
  if (upload && !id.empty() && !is_upload_id(id)) return error_response(400, "备份编号（X-Backup-ID）格式不对");
  return std::nullopt;
}

Response BackupService::handle(const Request& request) {
  if (auto refusal = screen(request)) return *refusal;
  const auto segments = *segments_below(request.path, m_settings.base_path);
  const std::string version(segments[1]);
  const std::string platform(segments[2]);
  return segments[0] == "upload" ? upload(request, version, platform) : latest(version, platform);
}

Response BackupService::upload(const Request& request, const std::string& version, const std::string& platform) {
  if (auto shape = check_exchange_shape(request.body); !shape) return error_response(400, shape.message());
  // Without an id every request is a new upload; the client always sends one.
  const std::string id =
      request.header("X-Backup-ID").empty() ? random_hex_id() : std::string(request.header("X-Backup-ID"));
  const fs::path place = folder(version, platform);
  KeyedMutex::Guard guard(m_folders, version + "/" + platform);

  std::vector<std::string> stored = uploads_in(place);
  const std::string suffix = "-" + id + ".json";
  for (const auto& name : stored) {
    // A retry whose first answer was lost: the upload is already here.
    if (name.ends_with(suffix) && name.size() == stamp_length + suffix.size()) return named(name);
  }
  // Names must sort by arrival even when the clock stands still or steps back.
  auto at = m_clock.wall();
  if (!stored.empty()) {
    const auto newest = *time_of_stamp(std::string_view(stored.front()).substr(0, stamp_length));
    at = std::max(at, newest + std::chrono::milliseconds(1));
  }
  const std::string name = stamp_of(at) + suffix;
  std::error_code error;
  fs::create_directories(place, error);
  if (error) return error_response(500, "服务器保存失败，请稍后再试");
  if (store_atomically(place / name, request.body)) return error_response(500, "服务器保存失败，请稍后再试");

  // Only now that the new upload is durable may the oldest ones go.
  stored.insert(stored.begin(), name);
  for (size_t i = backups_kept; i < stored.size(); ++i) fs::remove(place / stored[i], error);
  return named(name);
}

Response BackupService::latest(const std::string& version, const std::string& platform) {
  const fs::path place = folder(version, platform);
  KeyedMutex::Guard guard(m_folders, version + "/" + platform);
  const auto stored = uploads_in(place);
  if (stored.empty()) return error_response(404, "还没有这个版本和平台的备份");
  auto read = fileio::read_file(place / stored.front());
  if (!read.error.empty() || read.missing) return error_response(500, "服务器读取备份失败，请稍后再试");
  return raw_json_response(200, std::move(read.bytes));
}

void BackupService::remove_leftovers() const {
  std::error_code error;
  for (fs::directory_iterator versions(m_settings.directory, error), end; !error && versions != end;
       versions.increment(error)) {
    for (const char* platform : {"pc", "app"}) remove_leftover_temps(versions->path() / platform);
  }
}

}  // namespace lanxi::server
