#pragma once
// The one MIME table, for the host's interface scheme and the server's static files.

#include <string_view>

namespace lanxi::mime {

/// The MIME type for a path, by its extension; text types carry charset=utf-8.
/// @example type_of("/assets/index-abc.js") == "text/javascript; charset=utf-8"
std::string_view type_of(std::string_view path);

}  // namespace lanxi::mime
