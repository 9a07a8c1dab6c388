#include "framework/url_allowlist.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace lanxi::framework {
namespace {

struct Url {
  std::string host;  // lower case
  std::string port;  // "443" when absent
  std::string path;  // never empty
};

std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
  return result;
}

bool has_dot_segment(std::string_view path) {
  const std::string decoded = lower(path);
  size_t start = 0;
  while (start <= decoded.size()) {
    size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    std::string segment = decoded.substr(start, end - start);
    for (size_t at; (at = segment.find("%2e")) != std::string::npos;) segment.replace(at, 3, ".");
    if (segment == "." || segment == "..") return true;
    start = end + 1;
  }
  return false;
}

/// Parses only the https URLs this check can judge; anything unusual is refused.
std::optional<Url> parse_https(std::string_view text) {
  if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c >= 0x7F || c == '\\'; })) {
    return std::nullopt;
  }
  constexpr std::string_view scheme = "https://";
  if (lower(text.substr(0, scheme.size())) != scheme) return std::nullopt;
  text.remove_prefix(scheme.size());
  const size_t authority_end = text.find_first_of("/?#");
  std::string_view authority = text.substr(0, authority_end);
  std::string_view rest = authority_end == std::string_view::npos ? "" : text.substr(authority_end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;

  Url url;
  const size_t colon = authority.rfind(':');
  const bool bracketed = !authority.empty() && authority.front() == '[';
  if (colon != std::string_view::npos && (!bracketed || authority[colon - 1] == ']')) {
    url.host = lower(authority.substr(0, colon));
    url.port = std::string(authority.substr(colon + 1));
    if (url.port.empty() || !std::all_of(url.port.begin(), url.port.end(), ::isdigit)) return std::nullopt;
    url.port.erase(0, std::min(url.port.find_first_not_of('0'), url.port.size() - 1));
  } else {
    url.host = lower(authority);
    url.port = "443";
  }
  if (url.host.empty()) return std::nullopt;
  url.path = std::string(rest.substr(0, rest.find_first_of("?#")));
  if (url.path.empty()) url.path = "/";
  if (has_dot_segment(url.path)) return std::nullopt;
  return url;
}

}  // namespace

bool url_allowed(std::string_view base, std::string_view url) {
  const auto allowed = parse_https(base);
  const auto asked = parse_https(url);
  if (!allowed || !asked) return false;
  if (allowed->host != asked->host || allowed->port != asked->port) return false;
  std::string prefix = allowed->path;
  if (asked->path == prefix) return true;
  if (prefix.back() != '/') prefix += '/';
  return asked->path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace lanxi::framework
