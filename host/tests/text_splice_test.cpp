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
  std::vector<Splice> splices;
  const char* middles;
  const char* text;  ///< nullptr: refused
};

TEST(TextSplice, RebuildsTheTextFromTheKeptOneAroundEachChange) {
  // "🐦" is one character of two code units and four bytes; "鸟" one unit of three bytes.
  constexpr size_t most = ~size_t{0};  // what sscanf("%llu") reads from "-1"
  const SpliceCase cases[] = {
      {"abcdef", {{2, 2, 7}}, "XYZ", "abXYZef"},
      {"abcdef", {{6, 0, 7}}, "g", "abcdefg"},
      {"abcdef", {{0, 6, 7}}, "_", "_abcdef"},
      {"abcdef", {{3, 3, 6}}, "", "abcdef"},
      {"ab🐦cd", {{4, 1, 5}}, "", "ab🐦d"},
      {"鸟鸟鸟鸟鸟鸟鸟鸟鸟鸟", {{9, 1, 12}}, "🐦", "鸟鸟鸟鸟鸟鸟鸟鸟鸟🐦鸟"},
      {"0123456789abcdefghij鸟", {{18, 3, 22}}, "X", "0123456789abcdefghXij鸟"},
      // Two changes, the second made to what the first left: the tail first, then the start.
      {"[a,b,c]@1", {{8, 0, 10}, {1, 8, 10}}, "22A", "[A,b,c]@22"},
      {"[鸟,🐦]@1", {{7, 0, 8}, {1, 6, 9}}, "2🐤", "[🐤,🐦]@2"},
      {"abcdef", {}, "", "abcdef"},
      {"ab🐦cd", {{3, 0, 3}}, "", nullptr},               // the start falls inside the pair
      {"ab🐦cd", {{0, 3, 3}}, "", nullptr},               // so does the end
      {"abcdef", {{4, 4, 8}}, "", nullptr},              // the kept parts overlap
      {"abcdef", {{2, 2, 9}}, "XY", nullptr},            // the middle is not the 5 units the change says
      {"abc", {{4, 0, 4}}, "", nullptr},                 // past the end
      {"abcdef", {{1, 1, 6}}, "WXYZ!", nullptr},         // a middle left over
      {"abcdef", {{6, 0, 7}, {8, 0, 8}}, "g", nullptr},  // the second change does not fit the first's text
      // Values whose sums wrap in 64 bits: start + end is 0, or start + end + middle is `units`.
      {"abcdef", {{most, 1, 0}}, "", nullptr},
      {"abcdef", {{1, most, 0}}, "", nullptr},
      {"abcdef", {{2, most - 1, 1}}, "", nullptr},
      {"abcdef", {{2, 2, most}}, "", nullptr},
  };
  for (const auto& entry : cases) {
    std::string kept = entry.kept;
    size_t units = utf16_units(entry.kept);
    const auto done = splice_in_place(kept, units, entry.splices, entry.middles);
    if (!entry.text) {
      EXPECT_FALSE(done) << entry.kept << " " << entry.splices.front().start << "," << entry.splices.front().end;
      continue;
    }
    ASSERT_TRUE(done) << entry.kept << ": " << done.message();
    EXPECT_EQ(kept, entry.text);
    EXPECT_EQ(units, utf16_units(entry.text));
  }
}

/// A text that mixes one-, two-, three- and four-byte characters with the code units before each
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
    std::string head = mixed.text, tail = mixed.text;
    size_t head_units = total, tail_units = total;
    const Splice keep_head[] = {{units, 0, units}}, keep_tail[] = {{0, total - units, total - units}};
    const auto head_done = splice_in_place(head, head_units, keep_head, "");
    const auto tail_done = splice_in_place(tail, tail_units, keep_tail, "");
    if (boundary == mixed.boundaries.end()) {
      // Inside a surrogate pair.
      EXPECT_FALSE(head_done) << units;
      EXPECT_FALSE(tail_done) << units;
      continue;
    }
    ASSERT_TRUE(head_done) << units << ": " << head_done.message();
    EXPECT_EQ(head, mixed.text.substr(0, boundary->first)) << units;
    ASSERT_TRUE(tail_done) << units << ": " << tail_done.message();
    EXPECT_EQ(tail, mixed.text.substr(boundary->first)) << units;
  }
}

TEST(TextSplice, ReadsTheChangesAsThePageWritesThem) {
  constexpr size_t most = ~size_t{0};
  const auto parsed = parse_splices("3,4,10;0,-1,7");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[0].start, 3u);
  EXPECT_EQ((*parsed)[0].end, 4u);
  EXPECT_EQ((*parsed)[0].units, 10u);
  EXPECT_EQ((*parsed)[1].end, most) << "sscanf reads -1 as the largest value";
  for (const char* malformed : {"", "1,2", "1,2,3;", "1,2,3x", "1,2,3;;4,5,6", "a,b,c"}) {
    EXPECT_FALSE(parse_splices(malformed)) << malformed;
  }
}

/// A kept text of `text`, as a whole body the page asked to keep leaves it.
KeptText kept_after(const std::string& text) {
  KeptText kept;
  std::string kept_as;
  EXPECT_TRUE(received_text(kept, {.text = text, .keep = true}, 0, kept_as));
  EXPECT_EQ(kept_as, kept.id);
  return kept;
}

TEST(TextSplice, AChangeThatDoesNotFitTheKeptTextIsSentWholeAgain) {
  // Each is refused as a stale base would be (the page then sends the whole text),
  // and the kept text is dropped, so that no later change is made to it either.
  for (const char* splices : {"-1,1,0", "1,-1,0", "2,-2,1", "7,0,8", "0,0,3"}) {
    KeptText kept = kept_after("abcdef");
    std::string kept_as;
    const auto text = received_text(kept, {.text = "XY", .base = "1", .splices = splices, .keep = true}, 0, kept_as);
    ASSERT_TRUE(text) << splices << ": " << text.message();
    EXPECT_FALSE(text.value()) << splices;
    EXPECT_TRUE(kept.id.empty() && kept.bytes.empty()) << splices;
    EXPECT_TRUE(kept_as.empty());
  }
}

TEST(TextSplice, TheKeptTextFollowsEachBody) {
  KeptText kept = kept_after("[a,b]@1");
  std::string kept_as;
  // Changes of the kept text, with the padding the JSON check needs behind the result.
  auto text = received_text(kept, {.text = "2A", .base = "1", .splices = "6,0,7;1,5,7", .keep = true}, 64, kept_as);
  ASSERT_TRUE(text && text.value());
  EXPECT_EQ(*text.value(), "[A,b]@2");
  EXPECT_GE(text.value()->capacity(), text.value()->size() + 64);
  EXPECT_EQ(kept_as, "2");
  // The text is the kept one, lent: no change is made to it until it comes back.
  EXPECT_TRUE(kept.lent && kept.bytes.empty());
  EXPECT_FALSE(received_text(kept, {.text = "3", .base = "2", .splices = "6,0,7", .keep = true}, 0, kept_as).value());
  take_back(kept, "2", std::move(*text.value()));
  EXPECT_EQ(kept.bytes, "[A,b]@2");
  text = received_text(kept, {.text = "3", .base = "2", .splices = "6,0,7", .keep = true}, 0, kept_as);
  ASSERT_TRUE(text && text.value());
  EXPECT_EQ(*text.value(), "[A,b]@3");
  // A text lent before another was kept goes, and leaves the newer one as it is.
  take_back(kept, "2", "[A,b]@2");
  EXPECT_TRUE(kept.lent && kept.bytes.empty());
  take_back(kept, "3", std::move(*text.value()));
  EXPECT_EQ(kept.bytes, "[A,b]@3");
  // A base that is no longer kept, and a malformed change.
  EXPECT_FALSE(received_text(kept, {.text = "x", .base = "1", .splices = "0,0,1", .keep = true}, 0, kept_as).value());
  EXPECT_FALSE(received_text(kept, {.text = "x", .base = "3", .splices = "0;0", .keep = true}, 0, kept_as));
  kept = kept_after("[a,b]@1");
  text = received_text(kept, {.text = "2", .base = "1", .splices = "6,0,7", .keep = true}, 0, kept_as);
  ASSERT_TRUE(text && text.value());
  kept = kept_after("[c,d]@1");
  take_back(kept, "2", std::move(*text.value()));
  EXPECT_EQ(kept.bytes, "[c,d]@1");
  EXPECT_FALSE(kept.lent);
  // A large body kept, then a body the page does not keep: nothing of the large one stays.
  kept = kept_after(std::string(1 << 20, 'a'));
  text = received_text(kept, {.text = "small"}, 0, kept_as);
  ASSERT_TRUE(text && text.value());
  EXPECT_EQ(*text.value(), "small");
  EXPECT_TRUE(kept.id.empty());
  EXPECT_LT(kept.bytes.capacity(), 1u << 10);
  // A large kept text changed into a small one keeps only the small one's size.
  kept = kept_after(std::string(1 << 22, 'a'));
  const std::string shrink = "0,1,1";  // all but the last unit go
  text =
      received_text(kept, {.text = "", .base = kept.id.c_str(), .splices = shrink.c_str(), .keep = true}, 0, kept_as);
  ASSERT_TRUE(text && text.value());
  EXPECT_EQ(*text.value(), "a");
  EXPECT_LT(text.value()->capacity(), 1u << 10);
  // A large kept text replaced by a smaller one keeps only the smaller one's size.
  kept = kept_after(std::string(1 << 20, 'a'));
  text = received_text(kept, {.text = std::string(1000, 'b'), .keep = true}, 0, kept_as);
  EXPECT_LT(kept.bytes.capacity(), 1u << 11);
}

TEST(TextSplice, CountsCodeUnitsAsJavaScriptDoes) {
  EXPECT_EQ(utf16_units(""), 0u);
  EXPECT_EQ(utf16_units("plain ascii text, longer than a word"), 36u);
  EXPECT_EQ(utf16_units("前面九位飞来，两只白鹭鸟🐦"), 14u);
  EXPECT_EQ(utf16_units(std::string(1000, 'a') + "🐦" + std::string(7, 'b')), 1009u);
}

}  // namespace
}  // namespace lanxi::framework
