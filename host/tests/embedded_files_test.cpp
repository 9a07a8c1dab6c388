#include "framework/embedded_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_files.h"

namespace lanxi::framework {
namespace {

namespace fs = std::filesystem;

TEST(EmbeddedFiles, EveryFileOfTheInterfaceBuildDecompressesToItsBytes) {
  const fs::path build = LANXI_INTERFACE_DIR;
  size_t on_disk = 0;
  for (const auto& entry : fs::recursive_directory_iterator(build)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = "/" + fs::relative(entry.path(), build).generic_string();
    if (path == "/sw.js") continue;  // the browser build's service worker, left out
    ++on_disk;
    const embed::EmbeddedFile* file = find_embedded(embed::interface_files(), path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->path, path);
    auto bytes = decompress(*file);
    ASSERT_TRUE(bytes.ok()) << bytes.message();
    EXPECT_EQ(bytes.value(), testing::read_bytes(entry.path())) << path;
  }
  EXPECT_EQ(embed::interface_files().size(), on_disk);
}

TEST(EmbeddedFiles, UnknownPathsGetTheStartPage) {
  // "/sw.js" too: the host embeds no service worker, so a request for it finds the start page.
  for (const char* path : {"/", "/#/pc", "/r/rec.1", "/nothing.js", "", "/sw.js"}) {
    const embed::EmbeddedFile* file = find_embedded(embed::interface_files(), path);
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(file->path, "/index.html") << path;
  }
}

TEST(EmbeddedFiles, StartPageCarriesAPolicyWithoutUnsafeInlineOrFrames) {
  const auto* page = find_embedded(embed::interface_files(), "/index.html");
  ASSERT_NE(page, nullptr);
  const std::string policy(page->content_security_policy);
  EXPECT_NE(policy.find("default-src 'self'"), std::string::npos);
  EXPECT_NE(policy.find("frame-src 'none'"), std::string::npos);
  EXPECT_NE(policy.find("child-src 'none'"), std::string::npos);
  EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
}

TEST(EmbeddedFiles, DamagedOrOversizedEntriesAreRefused) {
  const unsigned char garbage[] = {0x1b, 0xff, 0x00, 0x13, 0x37};
  const embed::EmbeddedFile damaged{"/x.js", garbage, sizeof garbage, 100, ""};
  EXPECT_EQ(decompress(damaged).message(), "内嵌文件已损坏：/x.js");
  const embed::EmbeddedFile huge{"/y.js", garbage, sizeof garbage, size_t{1} << 40, ""};
  EXPECT_EQ(decompress(huge).message(), "内嵌文件过大：/y.js");
}

}  // namespace
}  // namespace lanxi::framework
