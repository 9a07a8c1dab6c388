#pragma once
// A long text rebuilt from the one sent before it: the page sends only what lies
// between the start and the end the two texts share, counted in UTF-16 code units
// as JavaScript counts them, and the host keeps the earlier text as UTF-8.

#include <string>
#include <string_view>

#include "common/result.h"

namespace lanxi::framework {

/// Where a change sits in the new text: its first `start` and last `end` code units
/// are the kept text's, `units` is its whole length.
struct Splice {
  size_t start = 0;
  size_t end = 0;
  size_t units = 0;
};

/// The new text as UTF-8: the kept text (`kept_units` code units long) with its
/// first `start` and last `end` code units around `middle`. Fails when a boundary
/// falls inside a character, the two parts overlap, or the result is not `units`
/// long. `spare` bytes of zeroed capacity follow the text (for the JSON check's padding).
/// @example splice_text("ab🐦cd", 6, {3, 1, 5}, "X", 0) gives "ab🐦Xd"
Result<std::string> splice_text(std::string_view kept, size_t kept_units, const Splice& splice, std::string_view middle,
                                size_t spare);

/// The same change made to the kept text where it lies, which stays as it was when
/// the change does not fit it (the failures of splice_text).
Status splice_in_place(std::string& kept, size_t kept_units, const Splice& splice, std::string_view middle);

/// A copy of the text with `spare` zeroed bytes of capacity behind it.
std::string padded_copy(std::string_view text, size_t spare);

/// How many UTF-16 code units well-formed UTF-8 text holds.
size_t utf16_units(std::string_view text);

}  // namespace lanxi::framework
