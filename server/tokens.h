#pragma once
// The accepted access tokens, read from the token file, one per line:
//
//   # comment
//   backup lanxibk-0123456789abcdef0123456789abcdef
//   edit   a-long-random-edit-token
//
// Only digests are kept in memory; a candidate is compared against every
// accepted digest in constant time, so neither timing nor an early exit tells
// how much of a guess was right, nor which of the tokens it matched.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lanxi::server {

/// The name of a token where one is needed outside memory (the folder of its backup
/// space): the first 32 hexadecimal digits of SHA-256 over "lanxi-space:" and the
/// token. It never gives the token away, and an operator who holds the token finds it
/// with `printf 'lanxi-space:%s' "$TOKEN" | sha256sum | cut -c1-32`.
std::string token_name(std::string_view token);

class TokenSet {
 public:
  using Digest = std::array<unsigned char, 32>;

  TokenSet() = default;
  /// @example TokenSet({"secret"}).accepts("secret") holds; accepts("secreT") does not.
  explicit TokenSet(const std::vector<std::string>& tokens);

  /// The token_name of the accepted token that `candidate` is, or nullopt.
  /// @example TokenSet({"secret"}).name_of("secret") == token_name("secret")
  std::optional<std::string> name_of(std::string_view candidate) const;
  bool accepts(std::string_view candidate) const { return name_of(candidate).has_value(); }
  bool empty() const { return m_entries.empty(); }
  /// How many lines of the token file gave tokens (a token listed twice counts twice).
  size_t size() const { return m_entries.size(); }
  /// The names of the accepted tokens, each once, in file order.
  std::vector<std::string> names() const;

 private:
  struct Entry {
    Digest digest;
    std::string name;
  };
  std::vector<Entry> m_entries;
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
