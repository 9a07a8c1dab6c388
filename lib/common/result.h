#pragma once
// A value or the plain message text that a host command answers on failure.

#include <string>
#include <utility>
#include <variant>

namespace lanxi {

struct Failure {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  // Results convert implicitly by design: a function returns its value or fail(…) alike.
  Result(T value) : m_state(std::move(value)) {}            // NOLINT(google-explicit-constructor)
  Result(Failure failure) : m_state(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return std::holds_alternative<T>(m_state); }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<T>(m_state); }
  T& value() & { return std::get<T>(m_state); }
  T&& value() && { return std::get<T>(std::move(m_state)); }
  const std::string& message() const { return std::get<Failure>(m_state).message; }
  Failure failure() const { return std::get<Failure>(m_state); }

 private:
  std::variant<T, Failure> m_state;
};

/// Success without a value.
struct Done {};
using Status = Result<Done>;

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

}  // namespace lanxi
