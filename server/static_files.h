#pragma once
// The editor page and its assets, served from one folder (the editor build).
// Paths are decoded and checked before the file system sees them: no hidden or
// dot segments, no separators inside a segment, nothing outside the folder.

#include <filesystem>

#include "message.h"

namespace lanxi::server {

class StaticFiles {
 public:
  /// An empty root serves nothing (every path answers 404).
  explicit StaticFiles(std::filesystem::path root);

  /// GET or HEAD of a path under the root; "/" is the folder's index.html, or
  /// viewer.html (the editor page) when there is no index.
  /// @example serve(GET "/assets/app.js") → 200 "text/javascript; charset=utf-8"
  Response serve(const Request& request) const;

 private:
  std::filesystem::path m_root;  // canonical, or empty
};

}  // namespace lanxi::server
