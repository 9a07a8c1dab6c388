#include "framework/text_splice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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
    const auto text = splice_text(entry.kept, utf16_units(entry.kept), entry.splice, entry.middle, 64);
    // The same change made to the kept text where it lies.
    std::string in_place = entry.kept;
    const auto done = splice_in_place(in_place, utf16_units(entry.kept), entry.splice, entry.middle);
    if (!entry.text) {
      EXPECT_FALSE(text) << entry.kept << " " << entry.splice.start << "," << entry.splice.end;
      EXPECT_FALSE(done);
      EXPECT_EQ(in_place, entry.kept) << "a change that does not fit leaves the kept text alone";
      continue;
    }
    ASSERT_TRUE(text) << entry.kept << ": " << text.message();
    EXPECT_EQ(text.value(), entry.text);
    EXPECT_GE(text.value().capacity() - text.value().size(), 64u);
    ASSERT_TRUE(done) << entry.kept << ": " << done.message();
    EXPECT_EQ(in_place, entry.text);
  }
}

/// A text that mixes one-, two-, three- and four-byte characters at every offset
/// of the eight-byte words the host reads at once, with the code units before each
/// character boundary: (byte offset, units before it).
struct MixedText {
  std::string text;
  std::vector<std::pair<size_t, size_t>> boundaries{{0, 0}};
};

MixedText mixed_text() {
  // One character each, with its code units; runs of ASCII come from repeating "a".
  const std::pair<const char*, size_t> characters[] = {{"a", 1}, {"é", 1}, {"鸟", 1}, {"🐦", 2},
                                                       {"a", 1}, {"a", 1}, {"前", 1}, {"a", 1}};
  MixedText mixed;
  size_t units = 0;
  for (size_t i = 0; mixed.text.size() < 600; ++i) {
    const auto& [character, character_units] = characters[(i * 7 + i / 3) % 8];
    mixed.text += character;
    units += character_units;
    mixed.boundaries.emplace_back(mixed.text.size(), units);
  }
  return mixed;
}

TEST(TextSplice, FindsEveryBoundaryOfALongMixedText) {
  const MixedText mixed = mixed_text();
  const size_t total = mixed.boundaries.back().second;
  ASSERT_EQ(utf16_units(mixed.text), total);
  for (size_t units = 0; units <= total; ++units) {
    const auto boundary = std::find_if(mixed.boundaries.begin(), mixed.boundaries.end(),
                                       [units](const auto& entry) { return entry.second == units; });
    const auto head = splice_text(mixed.text, total, {units, 0, units}, "", 0);
    const auto tail = splice_text(mixed.text, total, {0, total - units, total - units}, "", 0);
    if (boundary == mixed.boundaries.end()) {
      // Inside a surrogate pair.
      EXPECT_FALSE(head) << units;
      EXPECT_FALSE(tail) << units;
      continue;
    }
    ASSERT_TRUE(head) << units << ": " << head.message();
    EXPECT_EQ(head.value(), mixed.text.substr(0, boundary->first)) << units;
    ASSERT_TRUE(tail) << units << ": " << tail.message();
    EXPECT_EQ(tail.value(), mixed.text.substr(boundary->first)) << units;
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
