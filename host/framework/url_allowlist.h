#pragma once
// Which remote URLs the page's HTTP client may reach: HTTPS under one base URL. The
// decision is taken on the parts that the platform's own URL parser found, the very
// parse its HTTP client connects with, so that no second reading of a URL can differ.

#include <string>

namespace lanxi::framework {

/// A URL as the platform's parser read it.
struct UrlParts {
  std::string scheme;    ///< lower case
  std::string userinfo;  ///< empty when there is none
  std::string host;      ///< without the brackets of an IPv6 literal
  int port = -1;         ///< -1: the scheme's default
  std::string path;      ///< as written, percent escapes kept
};

/// True when `url` is https on the base's host (compared without regard to case,
/// nothing else normalised: a trailing dot is another host) and port, carries no
/// user information, and has the base's path or one below it, with no dot segment,
/// written plainly or percent-encoded. A base that is not https admits nothing.
/// @example for https://b.example/up: https://b.example/up/latest/v1/pc?token=x holds;
///          https://b.example/upload does not.
bool url_allowed(const UrlParts& base, const UrlParts& url);

}  // namespace lanxi::framework
