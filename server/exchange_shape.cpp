#include "exchange_shape.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "json/json_check.h"
#include "json/json_scan.h"

namespace lanxi::server {
namespace {

constexpr size_t max_records = 20000;

/// Scalar text of a value as the refusal message shows it.
std::string as_text(std::string_view raw) {
  if (raw.front() == '"') return json::string_text(raw);
  return json::compact(raw);
}

/// The version converted to a number the way the import converts it (numbers,
/// numeric strings and booleans); NaN for anything else.
double version_number(std::string_view raw) {
  if (raw == "true") return 1;
  if (raw == "false") return 0;
  const char first = raw.front();
  if (first == '-' || (first >= '0' && first <= '9')) return std::strtod(std::string(raw).c_str(), nullptr);
  if (first != '"') return std::nan("");
  const std::string text = json::string_text(raw);
  const std::string trimmed(text.substr(0, text.find_last_not_of(" \t\r\n") + 1));
  const char* start = trimmed.c_str() + trimmed.find_first_not_of(" \t\r\n");
  if (*start == '\0') return 0;
  char* end = nullptr;
  const double number = std::strtod(start, &end);
  return *end == '\0' ? number : std::nan("");
}

/// A tombstone carries a deletion time (a date-time text) or `deleted: true`.
/// Of members named twice the last counts, as for the import's JSON.parse.
bool is_tombstone(std::string_view entry) {
  std::optional<std::string_view> deleted_at;
  bool deleted = false;
  json::for_each_member(entry, [&](const std::string& key, std::string_view value) {
    if (key == "deleted_at") deleted_at = value;
    if (key == "deleted") deleted = value == "true";
  });
  if (deleted_at && deleted_at->front() == '"') {
    const std::string text = json::string_text(*deleted_at);
    const auto digits = [&](size_t from, size_t count) {
      for (size_t i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
      }
      return true;
    };
    const bool dated =
        digits(0, 4) && text.size() >= 10 && text[4] == '-' && digits(5, 2) && text[7] == '-' && digits(8, 2);
    if (dated) return true;
    if (text.find_first_not_of(" \t\r\n") != std::string::npos) return false;
  }
  return deleted;
}

}  // namespace

Result<ExchangeSummary> check_exchange_shape(std::string_view text) {
  // The strict reader alone: it holds nothing but its nesting, where a parse into a
  // tree would take several times the text's size for every upload being checked.
  if (auto fault = json::json_fault(text)) return fail("文件不是有效的 JSON：" + *fault);
  return check_exchange_shape_of_json(text);
}

Result<ExchangeSummary> check_exchange_shape_of_json(std::string_view text) {
  // Read in place: members of the document by their raw text, the last of a name
  // counting (as JSON.parse in the import has it).
  const std::string_view root = json::value_at(text).raw;
  if (root.empty() || root.front() != '{') {
    return fail("文件内容不是一份有效的导入数据（应该是一个 JSON 对象）。");
  }
  std::optional<std::string_view> format, version, records;
  json::for_each_member(root, [&](const std::string& key, std::string_view value) {
    if (key == "format") format = value;
    if (key == "version") version = value;
    if (key == "records") records = value;
  });
  const bool has_format = format && *format != "null";
  if (!has_format || format->front() != '"' || json::string_text(*format) != "lanxi-kb") {
    return fail("这不是本应用的导入文件（format 应为「lanxi-kb」，实际是「" + (has_format ? as_text(*format) : "缺失") +
                "」）。");
  }
  const double number = version ? version_number(*version) : std::nan("");
  if (!std::isfinite(number) || std::floor(number) != number || number < 1) {
    return fail("文件缺少有效的版本号（version）。");
  }
  if (number > 1) {
    return fail("这份文件来自更新版本的应用（version=" + std::to_string(static_cast<long long>(number)) +
                "），当前应用最高支持 1，请先升级应用。");
  }
  if (!records || records->front() != '[') return fail("文件里缺少记录列表（records 应该是一个数组）。");
  ExchangeSummary summary;
  json::for_each_element(*records, [&](std::string_view entry) {
    ++summary.records;
    if (entry.front() == '{' && !is_tombstone(entry)) ++summary.live_records;
  });
  if (summary.records > max_records) {
    return fail("记录太多（" + std::to_string(summary.records) + " 条），单次最多导入 20000 条。请分批导入。");
  }
  return summary;
}

std::string empty_exchange_file(std::string_view exported_at) {
  return R"({"format":"lanxi-kb","version":1,"exported_at":")" + std::string(exported_at) + R"(","records":[]})";
}

}  // namespace lanxi::server
