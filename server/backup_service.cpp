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

/// The subfolders of `folder` whose names pass `keep`, sorted.
template <class Keep>
std::vector<fs::path> folders_in(const fs::path& folder, Keep keep) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error) && keep(it->path().filename().string())) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<fs::path> version_folders(const fs::path& folder) { return folders_in(folder, is_version_segment); }

std::uint64_t size_of(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : size;
}

/// What a space holds: the versions with at least one upload, and the bytes of all uploads.
struct SpaceUse {
  std::vector<std::string> versions;
  std::uint64_t bytes = 0;
};

SpaceUse use_of(const fs::path& space) {
  SpaceUse use;
  for (const auto& version : version_folders(space)) {
    bool any = false;
    for (const char* platform : {"pc", "app"}) {
      for (const auto& name : uploads_in(version / platform)) {
        use.bytes += size_of(version / platform / name);
        any = true;
      }
    }
    if (any) use.versions.push_back(version.filename().string());
  }
  return use;
}

/// Moves `from` to `to`, merging into folders that exist already. An upload of the
/// same name on both sides is the same upload; the old copy stays. False when
/// anything stayed behind.
bool move_merging(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (!fs::exists(to, error)) {
    fs::rename(from, to, error);
    return !error;
  }
  if (!fs::is_directory(from, error) || !fs::is_directory(to, error)) return false;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  bool all_moved = !error;
  for (const auto& entry : entries) all_moved = move_merging(entry, to / entry.filename()) && all_moved;
  if (all_moved) fs::remove(from, error);
  return all_moved && !error;
}

/// A limit as the operator wrote it, in the largest unit that states it. @example size_text(2ull << 30) == "2 GB"
std::string size_text(std::uint64_t bytes) {
  if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0) return std::to_string(bytes >> 30) + " GB";
  if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " 字节";
}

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

fs::path BackupService::space_folder(const std::string& space) const { return m_settings.directory / "spaces" / space; }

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
  return Route{upload, std::string((*segments)[1]), std::string((*segments)[2]), std::move(*space)};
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

std::optional<Response> BackupService::over_limits(const Route& route, const std::vector<std::string>& stored,
                                                   std::uint64_t bytes) const {
  const SpaceUse use = use_of(space_folder(route.space));
  const bool new_version = std::find(use.versions.begin(), use.versions.end(), route.version) == use.versions.end();
  if (new_version && use.versions.size() >= m_settings.limits.versions) {
    return error_response(507, "备份空间已满（最多保留 " + std::to_string(m_settings.limits.versions) +
                                   " 个版本的备份），这次没有保存；已有的备份都还在");
  }
  // The uploads that this one rotates away free their bytes.
  std::uint64_t freed = 0;
  for (size_t i = backups_kept - 1; i < stored.size(); ++i) {
    freed += size_of(space_folder(route.space) / route.version / route.platform / stored[i]);
  }
  const std::uint64_t kept = use.bytes > freed ? use.bytes - freed : 0;
  if (kept + bytes > m_settings.limits.space_bytes) {
    return error_response(
        507, "备份空间已满（最多 " + size_text(m_settings.limits.space_bytes) + "），这次没有保存；已有的备份都还在");
  }
  return std::nullopt;
}

Response BackupService::upload(const Request& request, const Route& route) {
  if (auto shape = check_exchange_shape(request.body); !shape) return error_response(400, shape.message());
  // Without an id every request is a new upload; the client always sends one.
  const std::string id =
      request.header("X-Backup-ID").empty() ? random_hex_id() : std::string(request.header("X-Backup-ID"));
  const fs::path place = space_folder(route.space) / route.version / route.platform;
  // One upload at a time per space, so that two of them cannot both pass its limits.
  KeyedMutex::Guard guard(m_spaces, route.space);

  std::vector<std::string> stored = uploads_in(place);
  const std::string suffix = "-" + id + ".json";
  for (const auto& name : stored) {
    // A retry whose first answer was lost: the upload is already here.
    if (name.ends_with(suffix) && name.size() == stamp_length + suffix.size()) return named(name);
  }
  if (auto refusal = over_limits(route, stored, request.body.size())) return *refusal;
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

Response BackupService::latest(const Route& route) {
  const fs::path place = space_folder(route.space) / route.version / route.platform;
  KeyedMutex::Guard guard(m_spaces, route.space);
  const auto stored = uploads_in(place);
  if (stored.empty()) return error_response(404, "还没有这个版本和平台的备份");
  auto read = fileio::read_file(place / stored.front());
  if (!read.error.empty() || read.missing) return error_response(500, "服务器读取备份失败，请稍后再试");
  return raw_json_response(200, std::move(read.bytes));
}

std::optional<std::string> BackupService::move_shared_layout() const {
  // Before spaces, every token's uploads lay in {directory}/{version}/{platform}/.
  const auto shared = version_folders(m_settings.directory);
  if (shared.empty()) return std::nullopt;
  const std::string where = "备份目录 " + m_settings.directory.string() + " 里有 " + std::to_string(shared.size()) +
                            " 个旧布局（各口令共用）的版本文件夹";
  const auto spaces = m_tokens.names();
  if (spaces.size() != 1) {
    return where + "，口令文件里有 " + std::to_string(spaces.size()) +
           " 个 backup 口令，分不清归谁，已原样保留（哪个口令都取不到）；请把它们移到所属口令的 spaces/{空间名}/ "
           "下再重启";
  }
  const fs::path space = space_folder(spaces.front());
  fs::create_directories(space);
  bool all_moved = true;
  for (const auto& version : shared) all_moved = move_merging(version, space / version.filename()) && all_moved;
  fileio::sync_directory(space);
  fileio::sync_directory(m_settings.directory);
  return where + "，已移入唯一 backup 口令的空间" + (all_moved ? "" : "；有些文件没能移动，留在原处");
}

std::vector<std::string> BackupService::prepare() const {
  std::vector<std::string> notes;
  fs::create_directories(m_settings.directory / "spaces");
  if (auto moved = move_shared_layout()) notes.push_back(*moved);

  const auto served = m_tokens.names();
  size_t orphaned = 0;
  for (const auto& space :
       folders_in(m_settings.directory / "spaces", [](const std::string& name) { return !is_hidden_name(name); })) {
    for (const auto& version : version_folders(space)) {
      for (const char* platform : {"pc", "app"}) remove_leftover_temps(version / platform);
    }
    if (std::find(served.begin(), served.end(), space.filename().string()) == served.end()) ++orphaned;
  }
  std::string summary = "备份服务：" + std::to_string(m_tokens.size()) + " 个口令，" + std::to_string(served.size()) +
                        " 个空间（每个空间最多 " + std::to_string(m_settings.limits.versions) + " 个版本、" +
                        size_text(m_settings.limits.space_bytes) + "）";
  if (orphaned > 0) summary += "；另有 " + std::to_string(orphaned) + " 个空间的口令已不在口令文件里，文件留在磁盘上";
  notes.push_back(std::move(summary));
  return notes;
}

}  // namespace lanxi::server
