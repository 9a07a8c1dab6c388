#include "exchange_shape.h"

#include <simdjson.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "json/json_check.h"

namespace lanxi::server {
namespace {

constexpr size_t max_records = 20000;

/// Scalar text of a value as the refusal message shows it.
std::string as_text(simdjson::dom::element value) {
  std::string_view text;
  if (value.get_string().get(text) == simdjson::SUCCESS) return std::string(text);
  return simdjson::minify(value);
}

/// The version converted to a number the way the import converts it (numbers,
/// numeric strings and booleans); NaN for anything else.
double version_number(simdjson::dom::element value) {
  double number = 0;
  if (value.get_double().get(number) == simdjson::SUCCESS) return number;
  bool flag = false;
  if (value.get_bool().get(flag) == simdjson::SUCCESS) return flag ? 1 : 0;
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) return std::nan("");
  const std::string trimmed(text.substr(0, text.find_last_not_of(" \t\r\n") + 1));
  const char* start = trimmed.c_str() + trimmed.find_first_not_of(" \t\r\n");
  if (*start == '\0') return 0;
  char* end = nullptr;
  number = std::strtod(start, &end);
  return *end == '\0' ? number : std::nan("");
}

/// A tombstone carries a deletion time (a date-time text) or `deleted: true`.
bool is_tombstone(simdjson::dom::object entry) {
  std::string_view deleted_at;
  if (entry["deleted_at"].get_string().get(deleted_at) == simdjson::SUCCESS) {
    const auto digits = [&](size_t from, size_t count) {
      for (size_t i = from; i < from + count; ++i) {
        if (i >= deleted_at.size() || deleted_at[i] < '0' || deleted_at[i] > '9') return false;
      }
      return true;
    };
    const bool dated = digits(0, 4) && deleted_at.size() >= 10 && deleted_at[4] == '-' && digits(5, 2) &&
                       deleted_at[7] == '-' && digits(8, 2);
    if (dated) return true;
    if (deleted_at.find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
  }
  bool deleted = false;
  return entry["deleted"].get_bool().get(deleted) == simdjson::SUCCESS && deleted;
}

}  // namespace

Result<ExchangeSummary> check_exchange_shape(std::string_view text) {
  if (!json::is_valid_json(text)) {
    return fail("文件不是有效的 JSON：" + json::json_fault(text).value_or("无法读取"));
  }
  return check_exchange_shape_of_json(text);
}

Result<ExchangeSummary> check_exchange_shape_of_json(std::string_view text) {
  // A parser per call: its buffers are freed at once instead of staying at the
  // largest upload's size in every worker thread.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(simdjson::padded_string(text)).get(root) != simdjson::SUCCESS) {
    return fail("文件不是有效的 JSON，无法读取。");
  }
  simdjson::dom::object document;
  if (root.get_object().get(document) != simdjson::SUCCESS) {
    return fail("文件内容不是一份有效的导入数据（应该是一个 JSON 对象）。");
  }
  simdjson::dom::element format;
  std::string_view format_text;
  const bool has_format = document["format"].get(format) == simdjson::SUCCESS && !format.is_null();
  if (!has_format || format.get_string().get(format_text) != simdjson::SUCCESS || format_text != "lanxi-kb") {
    return fail("这不是本应用的导入文件（format 应为「lanxi-kb」，实际是「" + (has_format ? as_text(format) : "缺失") +
                "」）。");
  }
  simdjson::dom::element version;
  const double number = document["version"].get(version) == simdjson::SUCCESS ? version_number(version) : std::nan("");
  if (!std::isfinite(number) || std::floor(number) != number || number < 1) {
    return fail("文件缺少有效的版本号（version）。");
  }
  if (number > 1) {
    return fail("这份文件来自更新版本的应用（version=" + std::to_string(static_cast<long long>(number)) +
                "），当前应用最高支持 1，请先升级应用。");
  }
  simdjson::dom::array records;
  if (document["records"].get_array().get(records) != simdjson::SUCCESS) {
    return fail("文件里缺少记录列表（records 应该是一个数组）。");
  }
  ExchangeSummary summary;
  summary.records = records.size();
  if (summary.records > max_records) {
    return fail("记录太多（" + std::to_string(summary.records) + " 条），单次最多导入 20000 条。请分批导入。");
  }
  for (const auto entry : records) {
    simdjson::dom::object object;
    if (entry.get_object().get(object) == simdjson::SUCCESS && !is_tombstone(object)) ++summary.live_records;
  }
  return summary;
}

std::string empty_exchange_file(std::string_view exported_at) {
  return R"({"format":"lanxi-kb","version":1,"exported_at":")" + std::string(exported_at) + R"(","records":[]})";
}

}  // namespace lanxi::server
