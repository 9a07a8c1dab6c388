#include "framework/url_allowlist.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace lanxi::framework {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

/// Whether a segment is "." or "..", also spelt with %2E, which a server may decode.
bool is_dot_segment(std::string_view segment) {
  size_t dots = 0;
  for (size_t at = 0; at < segment.size(); ++dots) {
    if (segment[at] == '.') {
      at += 1;
    } else if (lower(std::string(segment.substr(at, 3))) == "%2e") {
      at += 3;
    } else {
      return false;
    }
  }
  return dots == 1 || dots == 2;
}

bool has_dot_segment(std::string_view path) {
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (is_dot_segment(path.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

int effective_port(const UrlParts& url) { return url.port < 0 ? 443 : url.port; }

std::string path_or_root(const std::string& path) { return path.empty() ? "/" : path; }

}  // namespace

bool url_allowed(const UrlParts& base, const UrlParts& url) {
  if (base.scheme != "https" || url.scheme != "https" || base.host.empty()) return false;
  if (!url.userinfo.empty()) return false;
  if (lower(url.host) != lower(base.host) || effective_port(url) != effective_port(base)) return false;
  const std::string path = path_or_root(url.path);
  if (has_dot_segment(path)) return false;
  std::string prefix = path_or_root(base.path);
  if (path == prefix) return true;
  if (prefix.back() != '/') prefix += '/';
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace lanxi::framework
