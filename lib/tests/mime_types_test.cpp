#include "mime/mime_types.h"

#include <gtest/gtest.h>

namespace lanxi::mime {
namespace {

struct MimeCase {
  const char* path;
  const char* type;
};

TEST(MimeTypes, ByExtension) {
  const MimeCase cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-abc.js", "text/javascript; charset=utf-8"},
      {"/assets/index-abc.css", "text/css; charset=utf-8"},
      {"/assets/index-abc.js.map", "application/json; charset=utf-8"},
      {"/assets/hetu-luoshu.svg", "image/svg+xml"},
      {"/assets/xiangwei.png", "image/png"},
      {"/assets/suanshu.webp", "image/webp"},
      {"/manifest.webmanifest", "application/manifest+json; charset=utf-8"},
      {"/LICENSE", "application/octet-stream"},
      {"/assets.v2/LICENSE", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(type_of(path), type) << path;
}

}  // namespace
}  // namespace lanxi::mime
