#pragma once
// The whole-file check of a "lanxi-kb" exchange file, as the import runs it
// before looking at any row: a JSON object, the right format tag, version 1,
// a records array of at most 20000 entries. Both services store only documents
// that pass it, so every stored file can be imported again.

#include <cstddef>
#include <string_view>

#include "common/result.h"

namespace lanxi::server {

struct ExchangeSummary {
  size_t records = 0;       ///< entries of `records`, tombstones included
  size_t live_records = 0;  ///< entries that are objects and not marked deleted
};

/// @example check_exchange_shape(R"({"format":"lanxi-kb","version":1,"records":[]})") succeeds with 0 records;
/// check_exchange_shape("[]") fails with "文件内容不是一份有效的导入数据（应该是一个 JSON 对象）。"
Result<ExchangeSummary> check_exchange_shape(std::string_view text);

/// The same check for a text already known to be JSON (a value cut from a checked
/// request body), without checking the syntax a second time.
Result<ExchangeSummary> check_exchange_shape_of_json(std::string_view json_text);

/// The document a new, empty editing file starts with.
/// @example empty_exchange_file("2026-10-24T08:30:00.000Z") has "records":[]
std::string empty_exchange_file(std::string_view exported_at);

}  // namespace lanxi::server
