#pragma once
// Whole-text JSON validation (RFC 8259): fast on the common valid path, precise
// (line and column) only when a text is refused.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lanxi::json {

/// True when the whole text is one JSON value, with only white space around it.
/// @example is_valid_json("[]") and is_valid_json(" 42 ") hold; is_valid_json("{") does not.
bool is_valid_json(std::string_view text);

/// How many bytes past a text's end the fast check reads.
inline constexpr size_t padding = 64;

/// is_valid_json for a text followed in memory by `readable_past_end` bytes that
/// belong to the same buffer (a string's spare capacity): with `padding` of them
/// the text is checked where it lies instead of being copied first.
/// @example is_valid_json(text, text.capacity() - text.size())
bool is_valid_json(std::string_view text, size_t readable_past_end);

/// Why a text is not JSON, as "第 L 行第 C 列：…"; nullopt when it is JSON.
/// Columns count characters, not bytes, so they match what an editor shows.
std::optional<std::string> json_fault(std::string_view text);

/// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool is_valid_utf8(std::string_view bytes);

}  // namespace lanxi::json
