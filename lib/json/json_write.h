#pragma once
// Writing JSON answers: values are built with nlohmann::json and written here,
// so every answer is well-formed whatever text goes into it.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace lanxi::json {

/// A JSON value built in code. Members keep the order they were added in, so an
/// answer reads in the order its fields are documented.
using Value = nlohmann::ordered_json;

/// The value as compact JSON text. Bytes that are not UTF-8 (a header value, a
/// file name) are written as U+FFFD, so the text stays valid JSON.
/// @example write(Value{{"error", "口令不对"}}) == R"({"error":"口令不对"})"
std::string write(const Value& value);

/// `object`'s text with one more member whose value is `raw_json`, kept byte for
/// byte: a stored document is sent as it is on disk, where its bytes decide its etag.
/// The caller has checked that `raw_json` is one JSON value.
/// @example write_with_raw_member(Value{{"etag", "e1"}}, "content", "{}") == R"({"etag":"e1","content":{}})"
std::string write_with_raw_member(const Value& object, std::string_view key, std::string_view raw_json);

}  // namespace lanxi::json
