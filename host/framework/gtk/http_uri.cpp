/*
 * Turns URL text into GLib URIs and flattens them into plain strings and a port for the
 * allow-list; text that fails to parse, on either side, counts as not allowed.
 */
#include "framework/gtk/http_uri.h"

#include <algorithm>

namespace lanxi::framework::gtk {

UriPtr parse_http_uri(const std::string& text) {
  // Unsigned, since a UTF-8 byte such as 0xE4 would be negative as a signed char and pass for a
  // control character.
  const bool odd =
      std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F || c == '\\'; });
  if (odd) return nullptr;
  return UriPtr(g_uri_parse(text.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr));
}

UrlParts parts_of(GUri* uri) {
  // GLib returns null for an absent part, which a std::string cannot be built from.
  const auto text = [](const char* part) { return std::string(part ? part : ""); };
  return {text(g_uri_get_scheme(uri)), text(g_uri_get_userinfo(uri)), text(g_uri_get_host(uri)), g_uri_get_port(uri),
          text(g_uri_get_path(uri))};
}

bool http_url_allowed(const std::string& base, const std::string& url) {
  const UriPtr base_uri = parse_http_uri(base);
  const UriPtr url_uri = parse_http_uri(url);
  return base_uri && url_uri && url_allowed(parts_of(base_uri.get()), parts_of(url_uri.get()));
}

}  // namespace lanxi::framework::gtk
