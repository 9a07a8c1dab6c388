#include "framework/text_splice.h"

#include <gtest/gtest.h>

#include <string>

namespace lanxi::framework {
namespace {

struct SpliceCase {
  const char* kept;
  Splice splice;
  const char* middle;
  const char* text;  ///< nullptr: refused
};

TEST(TextSplice, RebuildsTheTextFromTheKeptOneAroundTheChange) {
  // "🐦" is one character of two code units and four bytes; "鸟" one unit of three bytes.
  const SpliceCase cases[] = {
      {"abcdef", {2, 2, 7}, "XYZ", "abXYZef"},
      {"abcdef", {6, 0, 7}, "g", "abcdefg"},
      {"abcdef", {0, 6, 7}, "_", "_abcdef"},
      {"abcdef", {3, 3, 6}, "", "abcdef"},
      {"ab🐦cd", {4, 1, 5}, "", "ab🐦d"},
      {"鸟鸟鸟鸟鸟鸟鸟鸟鸟鸟", {9, 1, 12}, "🐦", "鸟鸟鸟鸟鸟鸟鸟鸟鸟🐦鸟"},
      {"0123456789abcdefghij鸟", {18, 3, 22}, "X", "0123456789abcdefghXij鸟"},
      {"ab🐦cd", {3, 0, 3}, "", nullptr},     // the start falls inside the pair
      {"ab🐦cd", {0, 3, 3}, "", nullptr},     // so does the end
      {"abcdef", {4, 4, 8}, "", nullptr},    // the kept parts overlap
      {"abcdef", {2, 2, 9}, "XY", nullptr},  // the new text would not be 9 units long
      {"abc", {4, 0, 4}, "", nullptr},       // past the end
  };
  for (const auto& entry : cases) {
    const auto text = splice_text(entry.kept, entry.splice, entry.middle, 64);
    if (!entry.text) {
      EXPECT_FALSE(text) << entry.kept << " " << entry.splice.start << "," << entry.splice.end;
      continue;
    }
    ASSERT_TRUE(text) << entry.kept << ": " << text.message();
    EXPECT_EQ(text.value(), entry.text);
    EXPECT_GE(text.value().capacity() - text.value().size(), 64u);
  }
}

TEST(TextSplice, CountsCodeUnitsAsJavaScriptDoes) {
  EXPECT_EQ(utf16_units(""), 0u);
  EXPECT_EQ(utf16_units("plain ascii text, longer than a word"), 36u);
  EXPECT_EQ(utf16_units("前面九位飞来，两只白鹭鸟🐦"), 14u);
  EXPECT_EQ(utf16_units(std::string(1000, 'a') + "🐦" + std::string(7, 'b')), 1009u);
}

}  // namespace
}  // namespace lanxi::framework
