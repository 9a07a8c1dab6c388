#include "framework/embedded_files.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace lanxi::framework {
namespace {

constexpr std::size_t max_file_size = 64u << 20;

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> mime_types{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".txt", "text/plain; charset=utf-8"},
    {".map", "application/json; charset=utf-8"},
}};

}  // namespace

const embed::EmbeddedFile* find_embedded(std::span<const embed::EmbeddedFile> files, std::string_view path) {
  const embed::EmbeddedFile* start_page = nullptr;
  for (const auto& file : files) {
    if (file.path == path) return &file;
    if (file.path == "/index.html") start_page = &file;
  }
  return start_page;
}

Result<std::string> decompress(const embed::EmbeddedFile& file) {
  if (file.size > max_file_size) return fail("内嵌文件过大：" + std::string(file.path));
  std::string bytes(file.size, '\0');
  std::size_t decoded_size = bytes.size();
  const auto status = BrotliDecoderDecompress(file.compressed_size, file.data, &decoded_size,
                                              reinterpret_cast<uint8_t*>(bytes.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file.size) {
    return fail("内嵌文件已损坏：" + std::string(file.path));
  }
  return bytes;
}

std::string_view mime_type(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = path.substr(dot);
    for (const auto& [known, type] : mime_types) {
      if (known == extension) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace lanxi::framework
