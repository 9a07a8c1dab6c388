#pragma once
// The memory that request bodies may take at once, across all connections: a
// body is read only once its bytes are reserved, and they stay reserved until its
// answer is written, so many large uploads at once cannot take the server's memory.

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace lanxi::server {

class BodyBudget {
 public:
  explicit BodyBudget(std::uint64_t bytes) : m_free(bytes) {}
  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  /// Bytes held for one body; given back when it ends.
  class Reservation {
   public:
    Reservation(Reservation&& other) noexcept
        : m_budget(std::exchange(other.m_budget, nullptr)), m_bytes(other.m_bytes) {}
    Reservation& operator=(Reservation&&) = delete;
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    ~Reservation() {
      if (m_budget) m_budget->give_back(m_bytes);
    }

   private:
    friend class BodyBudget;
    Reservation(BodyBudget* budget, std::uint64_t bytes) : m_budget(budget), m_bytes(bytes) {}
    BodyBudget* m_budget;
    std::uint64_t m_bytes;
  };

  /// Reserves `bytes` when they fit now; nullopt when the caller must wait.
  /// @example BodyBudget(10).try_reserve(4) holds 4 of the 10 bytes until it ends.
  std::optional<Reservation> try_reserve(std::uint64_t bytes) {
    std::lock_guard lock(m_mutex);
    if (bytes > m_free) return std::nullopt;
    m_free -= bytes;
    return Reservation(this, bytes);
  }

  std::uint64_t free_bytes() const {
    std::lock_guard lock(m_mutex);
    return m_free;
  }

 private:
  void give_back(std::uint64_t bytes) {
    std::lock_guard lock(m_mutex);
    m_free += bytes;
  }

  mutable std::mutex m_mutex;
  std::uint64_t m_free;
};

}  // namespace lanxi::server
