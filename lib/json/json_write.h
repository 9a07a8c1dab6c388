#pragma once
// The little JSON the host writes itself: quoted strings inside small answers.

#include <string>
#include <string_view>

namespace lanxi::json {

/// The text as a JSON string literal. @example quote("a\"b") == "\"a\\\"b\""
std::string quote(std::string_view text);

}  // namespace lanxi::json
