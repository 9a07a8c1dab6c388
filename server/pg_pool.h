#pragma once
// A small pool of PostgreSQL connections (libpq) and transactions on them. Every
// statement is parameterised; nothing of a request is ever spliced into SQL. A
// connection that breaks is dropped and made anew on a later request, so a database
// that was stopped and started again is used again without a restart of the server.

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lanxi::server::pg {

/// One parameter: text (sent as SQL text), bytes (sent as binary, for bytea) or NULL.
class Param {
 public:
  static Param text(std::string value) { return Param(std::move(value), false, false); }
  static Param bytes(std::string_view value) { return Param(std::string(), true, false, value); }
  static Param null() { return Param(std::string(), false, true); }
  /// @example Param::number(30).value() == "30"
  static Param number(std::int64_t value) { return text(std::to_string(value)); }

  const char* data() const { return m_null ? nullptr : m_binary ? m_view.data() : m_text.c_str(); }
  int length() const { return static_cast<int>(m_binary ? m_view.size() : m_text.size()); }
  int format() const { return m_binary ? 1 : 0; }

 private:
  Param(std::string text, bool binary, bool null, std::string_view view = {})
      : m_text(std::move(text)), m_view(view), m_binary(binary), m_null(null) {}
  std::string m_text;
  std::string_view m_view;
  bool m_binary;
  bool m_null;
};

/// What went wrong with a transaction, as a caller answers it.
enum class Fault {
  none,
  failed,       ///< the database refused the work (500)
  unavailable,  ///< unreachable, restarting or overloaded (503)
};

/// The rows of one statement.
class Rows {
 public:
  explicit Rows(PGresult* result) : m_result(result, &PQclear) {}
  int size() const { return PQntuples(m_result.get()); }
  bool is_null(int row, int column) const { return PQgetisnull(m_result.get(), row, column) != 0; }
  /// A column's bytes: text in a text result, the raw bytes of any text or bytea column in a binary one.
  std::string_view text(int row, int column) const {
    return {PQgetvalue(m_result.get(), row, column), static_cast<size_t>(PQgetlength(m_result.get(), row, column))};
  }
  /// An integer column of a text result.
  std::int64_t number(int row, int column) const;
  /// The number of rows a command changed.
  long changed() const;

 private:
  std::unique_ptr<PGresult, decltype(&PQclear)> m_result;
};

/// A statement that failed; `kind` says how the transaction should end.
class Error : public std::runtime_error {
 public:
  enum class Kind { failed, unavailable, retry };
  Error(Kind kind, const std::string& what) : std::runtime_error(what), kind(kind) {}
  Kind kind;
};

/// One connection inside one transaction.
class Session {
 public:
  explicit Session(PGconn* connection) : m_connection(connection) {}
  /// Runs a statement with text results; throws Error.
  Rows exec(const char* sql, std::initializer_list<Param> params = {});
  /// Runs a statement whose results come back as raw bytes (for bytea columns).
  Rows exec_binary(const char* sql, std::initializer_list<Param> params = {});
  /// Bytes sent and received so far.
  std::uint64_t moved() const { return m_moved; }

 private:
  Rows run(const char* sql, std::initializer_list<Param> params, int result_format);
  PGconn* m_connection;
  std::uint64_t m_moved = 0;
};

/// Whether libpq can read a connection text. libpq's own message may quote the text, so
/// the refusal never repeats it. @example connection_text_fault("host=db dbname=lanxi") is nullopt
std::optional<std::string> connection_text_fault(const std::string& connection);

class Pool {
 public:
  /// `connection` is a libpq connection text or URI (empty: the PG* environment);
  /// `size` is the most connections open at once.
  Pool(std::string connection, size_t size);
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool();

  /// Runs `work` in one transaction and commits it. Serialisation failures, deadlocks and
  /// unique-key races run it again (a few times), as does a pooled connection found dead
  /// at the start; `work` must therefore keep its results only from its last run.
  Fault transact(const std::function<void(Session&)>& work);

  /// From now on `note` receives the operator's lines when the database is lost and found
  /// again, never the connection text.
  void report_to(std::function<void(const std::string&)> note);

  /// True when the database answers now.
  bool ready();

  /// The message of the last failure to connect or of the last failed statement, for the
  /// operator (never holds the connection text).
  std::string last_error() const;

 private:
  struct Held {
    PGconn* connection = nullptr;
    bool reused = false;
  };
  /// A connection from the pool or a new one; none when the database cannot be reached
  /// or every connection stays busy for a while.
  Held acquire();
  void release(PGconn* connection, bool keep);
  void drop_idle();
  void reachable(bool now, const std::string& why);

  std::string m_connection;
  size_t m_size;
  std::function<void(const std::string&)> m_note;
  mutable std::mutex m_mutex;
  std::condition_variable m_freed;
  std::vector<PGconn*> m_idle;
  size_t m_open = 0;
  bool m_reachable = true;
  std::string m_last_error;
};

}  // namespace lanxi::server::pg
