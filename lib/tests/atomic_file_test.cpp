#include "fileio/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_files.h"

namespace lanxi::fileio {
namespace {

TEST(ReadFile, GivesTheBytesWithZeroedSpareCapacityBehindThem) {
  testing::TempDir dir;
  const std::string bytes = std::string("{\"a\":\"\xE6\xBE\x84\"}") + std::string(100000, ' ');
  testing::write_bytes(dir.path() / "file", bytes);
  for (const size_t spare : {size_t{0}, size_t{64}}) {
    const auto read = read_file(dir.path() / "file", spare);
    ASSERT_TRUE(read.error.empty()) << read.error;
    EXPECT_EQ(read.bytes, bytes);
    ASSERT_GE(read.bytes.capacity() - read.bytes.size(), spare);
    EXPECT_EQ(std::string(read.bytes.data() + read.bytes.size(), spare), std::string(spare, '\0'));
  }
}

TEST(ReadFile, ReadsPastASizeTheFileDoesNotTell) {
  // Files under /proc report a size of 0 and still have content.
  if (!std::filesystem::exists("/proc/self/status")) GTEST_SKIP() << "no /proc here";
  const auto read = read_file("/proc/self/status", 64);
  ASSERT_TRUE(read.error.empty()) << read.error;
  EXPECT_NE(read.bytes.find("Name:"), std::string::npos);
  EXPECT_GE(read.bytes.capacity() - read.bytes.size(), 64u);
}

TEST(ReadFile, TellsAMissingFileFromAnUnreadableOne) {
  testing::TempDir dir;
  EXPECT_TRUE(read_file(dir.path() / "none").missing);
  const auto directory = read_file(dir.path());
  EXPECT_FALSE(directory.missing);
  EXPECT_FALSE(directory.error.empty());
}

}  // namespace
}  // namespace lanxi::fileio
