#pragma once
// Which remote URLs the page's HTTP client may reach: HTTPS under one base URL.

#include <string_view>

namespace lanxi::framework {

/// True when `url` is an https URL on the base's host and port whose path is the
/// base's path or lies below it. An empty base admits nothing.
/// @example url_allowed("https://b.example/up", "https://b.example/up/latest/v1/pc?token=x") holds;
///          url_allowed("https://b.example/up", "https://b.example/upload") does not.
bool url_allowed(std::string_view base, std::string_view url);

}  // namespace lanxi::framework
