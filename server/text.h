#pragma once
// Small text helpers shared by the services: paths, queries and time stamps.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanxi::server {

/// Decodes %XX escapes; nullopt for a broken escape or a decoded NUL byte.
/// "+" stays "+": this is for path segments and for query values that never hold spaces.
/// @example percent_decode("a%2Fb") == "a/b"
std::optional<std::string> percent_decode(std::string_view text);

/// The path after `prefix` split at "/", each segment still encoded; nullopt
/// when `path` is not `prefix` itself or below it.
/// @example segments_below("/api/files/a", "/api") == {"files", "a"}
std::optional<std::vector<std::string_view>> segments_below(std::string_view path, std::string_view prefix);

/// The decoded value of a query parameter, or nullopt when absent or broken.
/// @example query_value("a=1&token=x%41", "token") == "xA"
std::optional<std::string> query_value(std::string_view query, std::string_view name);

/// ISO 8601 in UTC with milliseconds. @example iso_utc(epoch) == "1970-01-01T00:00:00.000Z"
std::string iso_utc(std::chrono::system_clock::time_point at);

/// Lowercase hexadecimal digits of some bytes. @example hex("\x01\xab") == "01ab"
std::string hex(std::string_view bytes);

}  // namespace lanxi::server
