#pragma once
// Time as the services see it: a steady clock for lock leases and a wall clock
// for stamps. Tests move a manual clock instead of sleeping.

#include <chrono>
#include <mutex>

namespace lanxi::server {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::steady_clock::time_point steady() const = 0;
  virtual std::chrono::system_clock::time_point wall() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::chrono::steady_clock::time_point steady() const override { return std::chrono::steady_clock::now(); }
  std::chrono::system_clock::time_point wall() const override { return std::chrono::system_clock::now(); }
};

/// A clock that stands still until a test moves it; both faces move together.
/// @example clock.advance(std::chrono::seconds(301)) lets a 300 s lease run out.
class ManualClock final : public Clock {
 public:
  /// Starts at 2026-01-01T00:00:00.000Z unless told otherwise.
  explicit ManualClock(std::chrono::system_clock::time_point wall_start =
                           std::chrono::system_clock::time_point{std::chrono::seconds(1767225600)})
      : m_wall(wall_start) {}
  std::chrono::steady_clock::time_point steady() const override {
    std::lock_guard guard(m_mutex);
    return m_steady;
  }
  std::chrono::system_clock::time_point wall() const override {
    std::lock_guard guard(m_mutex);
    return m_wall;
  }
  void advance(std::chrono::milliseconds by) {
    std::lock_guard guard(m_mutex);
    m_steady += by;
    m_wall += by;
  }

 private:
  mutable std::mutex m_mutex;
  std::chrono::steady_clock::time_point m_steady{};
  std::chrono::system_clock::time_point m_wall;
};

}  // namespace lanxi::server
