#pragma once
// A long text rebuilt from the one sent before it: the page sends only what changed,
// counted in UTF-16 code units as JavaScript counts them, and the host keeps the
// earlier text as UTF-8.
//
// What the rebuilding relies on, and who sees to it:
// - The kept text is well-formed UTF-8 (it came through the page's fetch, which
//   writes a lone surrogate as U+FFFD, one unit for one unit), and its unit count
//   is the length of the same text in the page: both sides count the same units.
// - A change never starts or ends inside a surrogate pair: the page moves such a
//   boundary off the pair. A boundary that still falls inside a character (or past
//   the text) is refused, and the page then sends the whole text.
// - Each change says how long the text is after it, so a change made to another
//   text than the page believes is refused rather than applied.
// - A body rebuilt from the kept text is that text itself, lent to its command
//   rather than copied: the command only reads it, the bridge takes it back once
//   the command is done, and a change that arrives meanwhile is answered as stale
//   (the page then sends the whole text), so a lent text is never changed.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lanxi::framework {

/// One change of a text: its first `start` and last `end` code units stay, what lies
/// between becomes the change's middle, and `units` is the text's length after it.
struct Splice {
  size_t start = 0;
  size_t end = 0;
  size_t units = 0;
};

/// Makes the changes to `kept` (`kept_units` code units long) one after another,
/// where it lies, their middles taken in turn from `middles`; `kept_units` follows.
/// Fails when a change does not fit the text it meets (its boundaries past the end,
/// overlapping or inside a character, or its middle not as long as it says) or the
/// middles are not used up; the kept text is then no base for a further change.
/// @example splice_in_place(kept = "ab🐦cd", units = 6, {{3, 1, 5}}, "X") makes kept "ab🐦Xd", units 5
Status splice_in_place(std::string& kept, size_t& kept_units, std::span<const Splice> splices,
                       std::string_view middles);

/// The changes as the page writes them, "start,end,units" each, separated by ";";
/// nullopt when malformed. Each number is read as sscanf's "%llu" reads it, which
/// takes "-1" for the largest value: the bounds checks must not wrap.
std::optional<std::vector<Splice>> parse_splices(const char* text);

/// The last long body that a page asked the host to keep, which the next one may
/// be sent as changes of. A body made from it is the kept text itself, lent to its
/// call rather than copied (`lent`, `bytes` empty meanwhile) until `take_back`.
struct KeptText {
  std::string id;
  std::string bytes;
  size_t units = 0;  ///< its length in UTF-16 code units
  unsigned long long count = 0;
  bool lent = false;
};

/// A body as the page sent it: the whole text, or the middles of changes of the kept
/// text `base` ("X-Lanxi-Base") as `splices` says ("X-Lanxi-Splice"); `keep`: the
/// page keeps it as the base of its next body.
struct SentBody {
  std::string text;
  const char* base = nullptr;
  const char* splices = nullptr;
  bool keep = false;
};

/// The whole text of a body, with at least `spare` bytes of capacity behind it (for
/// the JSON check's padding), and the id it is now kept under (empty when it is
/// not kept); nullopt when it must be sent whole: its base is no longer kept, is
/// still lent to an earlier call, or the changes do not fit the kept text (which is
/// then dropped). A body the page does not keep ends the kept text too, and with it
/// the memory of a large text. A body made from the kept text is that text, lent:
/// the caller hands it back unchanged with `take_back` once its call is done.
Result<std::optional<std::string>> received_text(KeptText& kept, SentBody body, size_t spare, std::string& kept_as);

/// Takes back the text lent for the body kept as `id`; a text kept since then, or
/// none, stays as it is and the lent one goes.
void take_back(KeptText& kept, const std::string& id, std::string text);

/// How many UTF-16 code units well-formed UTF-8 text holds.
size_t utf16_units(std::string_view text);

}  // namespace lanxi::framework
