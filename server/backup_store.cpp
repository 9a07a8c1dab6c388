#include "backup_store.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "text.h"

namespace lanxi::server {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr size_t stamp_length = 19;  // 20261201T100000123Z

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

}  // namespace

std::string upload_stamp(std::chrono::system_clock::time_point at) {
  const std::string iso = iso_utc(at);  // 2026-12-01T10:00:00.123Z
  std::string stamp;
  for (const char c : iso) {
    if (c != '-' && c != ':' && c != '.') stamp.push_back(c);
  }
  return stamp;
}

std::string upload_name(std::chrono::system_clock::time_point at, std::string_view newest, std::string_view id) {
  if (is_upload_name(newest)) {
    at = std::max(at, *time_of_stamp(newest.substr(0, stamp_length)) + std::chrono::milliseconds(1));
  }
  return upload_stamp(at) + "-" + std::string(id) + ".json";
}

bool is_upload_name(std::string_view name) {
  if (name.size() <= stamp_length + 6 || !name.ends_with(".json") || name[stamp_length] != '-') return false;
  return time_of_stamp(name.substr(0, stamp_length)).has_value() && is_upload_id(upload_id_of(name));
}

std::string upload_id_of(std::string_view name) {
  if (name.size() <= stamp_length + 6) return {};
  return std::string(name.substr(stamp_length + 1, name.size() - stamp_length - 6));
}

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

std::string size_text(std::uint64_t bytes) {
  if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0) return std::to_string(bytes >> 30) + " GB";
  if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " 字节";
}

std::string backup_summary(const TokenSet& tokens, const BackupLimits& limits, const std::vector<std::string>& stored,
                           std::string_view kept) {
  const auto served = tokens.names();
  const auto orphaned = std::count_if(stored.begin(), stored.end(), [&](const std::string& space) {
    return std::find(served.begin(), served.end(), space) == served.end();
  });
  std::string summary = "备份服务：" + std::to_string(tokens.size()) + " 个口令，" + std::to_string(served.size()) +
                        " 个空间（每个空间最多 " + std::to_string(limits.versions) + " 个版本、" +
                        size_text(limits.space_bytes) + "）";
  if (orphaned > 0)
    summary += "；另有 " + std::to_string(orphaned) + " 个空间的口令已不在口令文件里，" + std::string(kept);
  return summary;
}

}  // namespace lanxi::server
