#include "framework/embedded_files.h"

#include <brotli/decode.h>

namespace lanxi::framework {
namespace {

constexpr std::size_t max_file_size = 64u << 20;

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
  const auto status =
      BrotliDecoderDecompress(file.compressed_size, file.data, &decoded_size, reinterpret_cast<uint8_t*>(bytes.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file.size) {
    return fail("内嵌文件已损坏：" + std::string(file.path));
  }
  return bytes;
}

}  // namespace lanxi::framework
