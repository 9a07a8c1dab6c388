#pragma once
// The accepted access tokens, read from the token file, one per line:
//
//   # comment
//   backup lanxibk-0123456789abcdef0123456789abcdef
//   edit   a-long-random-edit-token
//
// Only digests are kept in memory; a candidate is compared against every
// accepted digest in constant time, so neither timing nor an early exit tells
// how much of a guess was right.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lanxi::server {

class TokenSet {
 public:
  using Digest = std::array<unsigned char, 32>;

  TokenSet() = default;
  /// @example TokenSet({"secret"}).accepts("secret") holds; accepts("secreT") does not.
  explicit TokenSet(const std::vector<std::string>& tokens);

  bool accepts(std::string_view candidate) const;
  bool empty() const { return m_digests.empty(); }

 private:
  std::vector<Digest> m_digests;
};

struct AccessTokens {
  TokenSet backup;
  TokenSet edit;
};

/// Reads the token file. An unknown service word or a token shorter than 16
/// characters is refused with its line number, so a typo cannot open a service.
Result<AccessTokens> load_token_file(const std::filesystem::path& path);

/// Parses the token file's text (the same rules as load_token_file).
Result<AccessTokens> parse_token_text(std::string_view text);

}  // namespace lanxi::server
