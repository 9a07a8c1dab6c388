#pragma once
// The interface files compiled into the executable, each Brotli-compressed.
// The table itself is generated from the interface build by tools/embed-interface.mjs.

#include <cstddef>
#include <span>
#include <string_view>

namespace lanxi::embed {

struct EmbeddedFile {
  std::string_view path;  ///< request path, e.g. "/index.html"
  const unsigned char* data;
  std::size_t compressed_size;
  std::size_t size;  ///< decompressed size
  /// The Content-Security-Policy that belongs with an HTML page (hashes of its
  /// inline script and style elements); empty for other files.
  std::string_view content_security_policy;
};

std::span<const EmbeddedFile> interface_files();

}  // namespace lanxi::embed
