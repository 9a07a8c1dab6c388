#pragma once
// Edit locks: one holder per file, held by a lease that runs out by itself
// unless its holder renews it. Pure bookkeeping on a clock that the caller
// passes in, so tests decide what time it is.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace lanxi::server {

struct Lease {
  std::string holder;
  std::chrono::steady_clock::time_point expires;
};

enum class LeaseOutcome {
  taken,          ///< the lock was free (or its lease had run out) and is now the caller's
  renewed,        ///< the caller held it; the lease starts again
  released,       ///< the caller held it and let it go
  already_free,   ///< nothing to release
  held_by_other,  ///< another holder's lease is live; `lease` names it
};

struct LeaseAnswer {
  LeaseOutcome outcome;
  std::optional<Lease> lease;  ///< the live lease after the call, if any
};

class LeaseTable {
 public:
  explicit LeaseTable(std::chrono::seconds length) : m_length(length) {}

  /// Takes a free lock or renews the caller's own.
  /// @example take("a", "小林#3fa2", t) then take("a", "老王#0001", t + 10s) → held_by_other
  LeaseAnswer take(const std::string& file, const std::string& holder, std::chrono::steady_clock::time_point now);

  /// Releases the lock, only for its holder.
  LeaseAnswer release(const std::string& file, const std::string& holder, std::chrono::steady_clock::time_point now);

  /// The live lease on a file, if any.
  std::optional<Lease> live(const std::string& file, std::chrono::steady_clock::time_point now) const;

  /// The live lease of someone other than `holder`, which bars that caller from changing the file.
  std::optional<Lease> barring(const std::string& file, const std::string& holder,
                               std::chrono::steady_clock::time_point now) const;

  /// Drops the lock of a file that is gone.
  void forget(const std::string& file);

  std::chrono::seconds length() const { return m_length; }

 private:
  std::chrono::seconds m_length;
  mutable std::mutex m_mutex;
  std::map<std::string, Lease> m_leases;
};

}  // namespace lanxi::server
