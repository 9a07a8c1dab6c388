#include "static_files.h"

#include <algorithm>

#include "fileio/atomic_file.h"
#include "mime/mime_types.h"
#include "text.h"

namespace lanxi::server {
namespace {

namespace fs = std::filesystem;

/// The checked relative path of a request, or nullopt for anything that could leave the folder.
std::optional<fs::path> relative_path(std::string_view encoded) {
  const auto segments = segments_below(encoded, "");
  if (!segments) return std::nullopt;
  fs::path relative;
  for (size_t i = 0; i < segments->size(); ++i) {
    const auto segment = percent_decode((*segments)[i]);
    if (!segment) return std::nullopt;
    const bool last = i + 1 == segments->size();
    if (segment->empty() && last) break;  // a trailing "/" names the folder
    if (segment->empty() || segment->front() == '.' || segment->find_first_of("/\\") != std::string::npos) {
      return std::nullopt;
    }
    relative /= *segment;
  }
  return relative;
}

Response not_found() { return error_response(404, "没有这个文件"); }

}  // namespace

StaticFiles::StaticFiles(fs::path root) {
  std::error_code error;
  if (!root.empty()) m_root = fs::canonical(root, error);
  if (error) m_root.clear();
}

Response StaticFiles::serve(const Request& request) const {
  if (request.method != "GET" && request.method != "HEAD") return error_response(405, "不支持这个请求方法");
  if (m_root.empty()) return not_found();
  const auto relative = relative_path(request.path);
  if (!relative) return not_found();
  fs::path file = m_root / *relative;
  std::error_code error;
  if (fs::is_directory(file, error)) {
    file /= (relative->empty() && !fs::exists(file / "index.html", error)) ? "viewer.html" : "index.html";
  }
  // A link inside the folder must not lead out of it.
  const fs::path resolved = fs::canonical(file, error);
  if (error || !fs::is_regular_file(resolved, error)) return not_found();
  const auto [root_end, ignored] = std::mismatch(m_root.begin(), m_root.end(), resolved.begin(), resolved.end());
  if (root_end != m_root.end()) return not_found();
  auto read = fileio::read_file(resolved);
  if (read.missing || !read.error.empty()) return not_found();
  Response response;
  response.content_type = std::string(mime::type_of(resolved.filename().string()));
  response.body = std::move(read.bytes);
  response.with_header("Cache-Control", "no-cache").with_header("X-Content-Type-Options", "nosniff");
  return response;
}

}  // namespace lanxi::server
