#pragma once
// Reading parts of a text already known to be JSON (json_fault found nothing), in
// place: members and elements are handed over as views of their raw text, and
// nothing is built, so reading a few fields of a document of any size takes no
// memory beyond the text itself.

#include <functional>
#include <string>
#include <string_view>

namespace lanxi::json {

/// The raw text of the value that starts at `text`'s first non-space byte, and
/// where it ends (how many bytes of `text` it and the space before it take).
/// @example value_at(R"( [1,"]"] ,2)").raw == R"([1,"]"])"
struct ScannedValue {
  std::string_view raw;
  size_t end = 0;
};
ScannedValue value_at(std::string_view text);

/// Calls `visit` with each member of the object `raw` (its key decoded, its value
/// raw), in order, duplicates included; nothing for a text that is not an object.
/// @example for_each_member(R"({"a":1,"b":[]})", f) calls f("a", "1") then f("b", "[]")
void for_each_member(std::string_view raw,
                     const std::function<void(const std::string& key, std::string_view value)>& visit);

/// Calls `visit` with each element of the array `raw`; nothing for a text that is not an array.
/// @example for_each_element("[1, {}]", f) calls f("1") then f("{}")
void for_each_element(std::string_view raw, const std::function<void(std::string_view value)>& visit);

/// The text of a raw string value, escapes decoded; an escaped lone surrogate,
/// which UTF-8 cannot hold, becomes U+FFFD. Empty for a value that is not a string.
/// @example string_text(R"("鸟\u0041\n")") == "鸟A\n"
std::string string_text(std::string_view raw);

/// A raw value without the white space between its tokens.
/// @example compact(R"([ 1, "a b" ])") == R"([1,"a b"])"
std::string compact(std::string_view raw);

}  // namespace lanxi::json
