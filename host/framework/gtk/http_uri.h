#pragma once
// URLs read as libsoup reads them: GLib's g_uri_parse with libsoup's own flags.
// The allow-list judges this parse, and the request is made from it.

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "framework/url_allowlist.h"

namespace lanxi::framework::gtk {

struct UriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriUnref>;

/// The URL as libsoup would parse it; null when it does not parse, or holds white
/// space, control characters or a backslash (which no URL of ours has).
UriPtr parse_http_uri(const std::string& text);

/// The parts the allow-list decides on.
UrlParts parts_of(GUri* uri);

/// Whether `url` may be reached under `base`, both read as libsoup reads them.
bool http_url_allowed(const std::string& base, const std::string& url);

}  // namespace lanxi::framework::gtk
