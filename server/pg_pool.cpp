/*
 * Runs units of work as PostgreSQL transactions over a bounded set of libpq connections and
 * reduces each outcome to a Fault. transact borrows a connection through acquire, wraps it in a
 * Session and brackets the work with BEGIN and COMMIT; a failing statement surfaces as an Error
 * whose kind decides between another run and giving up. The connection then goes back through
 * release, kept or closed. Idle connections, the count of open ones, the last error and the
 * reachability flag are shared between threads under one mutex, while connecting happens outside
 * it.
 */
#include "pg_pool.h"

#include <charconv>
#include <cstdlib>

namespace lanxi::server::pg {
namespace {

using namespace std::chrono_literals;

/// How long a request waits for a free connection before it is answered 503.
constexpr auto wait_for_connection = 5s;
/// A connection that carried more than this is closed after use: libpq keeps its
/// buffers as large as the largest message, for the connection's life.
constexpr std::uint64_t large_transfer = 8u << 20;

/// The first line of a libpq message, without its trailing newline.
std::string first_line(const char* message) {
  std::string text = message ? message : "";
  const auto end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

// A broken connection outranks whatever the result says, and an error without an SQLSTATE, such as
// one libpq raises itself, also counts as unavailable. Only then is the code read: 40P01 gives
// retry, 57P01 unavailable, 23503 failed.
Error::Kind kind_of(const PGresult* result, const PGconn* connection) {
  if (PQstatus(connection) != CONNECTION_OK) return Error::Kind::unavailable;
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return Error::Kind::unavailable;
  const std::string_view code(state);
  // Serialisation failure, deadlock, and a unique key taken by a concurrent transaction:
  // the work runs again and then sees the other's result.
  if (code == "40001" || code == "40P01" || code == "23505") return Error::Kind::retry;
  // Connection, resources, shutdown, lock and statement time-outs.
  if (code.starts_with("08") || code.starts_with("53") || code.starts_with("57P") || code == "55P03" ||
      code == "57014") {
    return Error::Kind::unavailable;
  }
  return Error::Kind::failed;
}

}  // namespace

std::optional<std::string> connection_text_fault(const std::string& connection) {
  if (connection.empty()) return std::nullopt;  // the PG* environment
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(connection.c_str(), &message);
  PQfreemem(message);
  if (!options)
    return "数据库连接文字（storage.connection）的格式不对，libpq 读不了；请按 libpq 的 key=value 或 postgresql:// "
           "写法改正";
  PQconninfoFree(options);
  return std::nullopt;
}

// Starts from 0 and ignores the parse status, so SQL NULL, which libpq returns as empty text,
// reads as 0; is_null tells the two apart.
std::int64_t Rows::number(int row, int column) const {
  const auto value = text(row, column);
  std::int64_t number = 0;
  std::from_chars(value.data(), value.data() + value.size(), number);
  return number;
}

// libpq gives the count as text, empty for commands without one, which strtol turns into 0.
long Rows::changed() const { return std::strtol(PQcmdTuples(m_result.get()), nullptr, 10); }

Rows Session::exec(const char* sql, std::initializer_list<Param> params) { return run(sql, params, 0); }

Rows Session::exec_binary(const char* sql, std::initializer_list<Param> params) { return run(sql, params, 1); }

Rows Session::run(const char* sql, std::initializer_list<Param> params, int result_format) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const auto& param : params) {
    // These pointers lead into params, so the parameters must stay alive until PQexecParams
    // returns.
    values.push_back(param.data());
    lengths.push_back(param.length());
    formats.push_back(param.format());
    // Counted before sending, so a statement that fails adds to the total too.
    m_moved += static_cast<std::uint64_t>(param.length());
  }
  PGresult* result = PQexecParams(m_connection, sql, static_cast<int>(values.size()), nullptr, values.data(),
                                  lengths.data(), formats.data(), result_format);
  const auto status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const auto kind = kind_of(result, m_connection);
    // Copied into a string before PQclear, which frees the memory that the result's message points
    // into.
    const std::string message = first_line(result ? PQresultErrorMessage(result) : PQerrorMessage(m_connection));
    PQclear(result);
    throw Error(kind, message.empty() ? first_line(PQerrorMessage(m_connection)) : message);
  }
  Rows rows(result);
  if (result_format == 1) {
    for (int row = 0; row < rows.size(); ++row) {
      for (int column = 0; column < PQnfields(result); ++column) m_moved += rows.text(row, column).size();
    }
  }
  return rows;
}

Pool::Pool(std::string connection, size_t size) : m_connection(std::move(connection)), m_size(size) {}

void Pool::report_to(std::function<void(const std::string&)> note) {
  std::lock_guard lock(m_mutex);
  m_note = std::move(note);
}

Pool::~Pool() {
  std::lock_guard lock(m_mutex);
  for (auto* connection : m_idle) PQfinish(connection);
}

std::string Pool::last_error() const {
  std::lock_guard lock(m_mutex);
  return m_last_error;
}

// Compares with the previous state so that the operator gets one line per change, not one per
// request. The flag starts true, so a successful first connection is silent and a failed one is
// reported.
void Pool::reachable(bool now, const std::string& why) {
  bool changed = false;
  std::function<void(const std::string&)> note;
  {
    std::lock_guard lock(m_mutex);
    if (!why.empty()) m_last_error = why;
    changed = m_reachable != now;
    m_reachable = now;
    note = m_note;
  }
  // From here the mutex is no longer held, so the callback can call last_error without
  // deadlocking.
  if (!changed || !note) return;
  note(now ? "数据库已重新连上，恢复服务"
           : "连不上数据库（" + why + "），请求暂时答 503「服务器正忙，请稍后再试」，之后自动重连");
}

Pool::Held Pool::acquire() {
  {
    std::unique_lock lock(m_mutex);
    if (!m_freed.wait_for(lock, wait_for_connection, [&] { return !m_idle.empty() || m_open < m_size; })) {
      m_last_error = "数据库连接都在忙";
      return {};
    }
    if (!m_idle.empty()) {
      PGconn* connection = m_idle.back();
      m_idle.pop_back();
      return {connection, true};
    }
    // Reserves a slot before unlocking, so concurrent callers cannot exceed m_size while this one
    // connects; a failed connection gives the slot back below.
    ++m_open;
  }
  // Defaults first: what the operator's connection text says overrides them. A request
  // never waits on the database much longer than a client's 10 s attempt: a dead peer is
  // noticed within 10 s of unacknowledged data, a row lock is waited for at most 8 s.
  const char* keywords[] = {"connect_timeout",
                            "keepalives_idle",
                            "keepalives_interval",
                            "keepalives_count",
                            "tcp_user_timeout",
                            "application_name",
                            "client_encoding",
                            "options",
                            "dbname",
                            nullptr};
  const char* values[] = {
      "5",
      "30",
      "10",
      "3",
      "10000",
      "lanxi-server",
      "UTF8",
      "-c statement_timeout=60000 -c lock_timeout=8000 -c idle_in_transaction_session_timeout=60000 "
      "-c client_min_messages=warning",
      m_connection.c_str(),
      nullptr};
  // The final 1 makes libpq expand the dbname entry as a connection text. Because it stands last,
  // its keys replace the same keys earlier in the arrays.
  PGconn* connection = PQconnectdbParams(keywords, values, 1);
  if (PQstatus(connection) != CONNECTION_OK) {
    const std::string message = first_line(PQerrorMessage(connection));
    PQfinish(connection);
    {
      std::lock_guard lock(m_mutex);
      --m_open;
    }
    m_freed.notify_one();
    reachable(false, message);
    return {};
  }
  reachable(true, {});
  return {connection, false};
}

void Pool::release(PGconn* connection, bool keep) {
  {
    std::lock_guard lock(m_mutex);
    if (keep) {
      m_idle.push_back(connection);
    } else {
      PQfinish(connection);
      --m_open;
    }
  }
  m_freed.notify_one();
}

// Swaps the idle list out under the lock and closes the connections after it, so other threads
// need not wait for that. m_open falls by the same number, and every waiter is woken because
// several slots may have opened.
void Pool::drop_idle() {
  std::vector<PGconn*> dropped;
  {
    std::lock_guard lock(m_mutex);
    dropped.swap(m_idle);
    m_open -= dropped.size();
  }
  for (auto* connection : dropped) PQfinish(connection);
  m_freed.notify_all();
}

Fault Pool::transact(const std::function<void(Session&)>& work) {
  constexpr int attempts = 5;
  for (int attempt = 1;; ++attempt) {
    const Held held = acquire();
    if (!held.connection) return Fault::unavailable;
    Session session(held.connection);
    bool begun = false;
    try {
      session.exec("BEGIN");
      begun = true;
      work(session);
      session.exec("COMMIT");
      release(held.connection, session.moved() < large_transfer);
      return Fault::none;
    } catch (const Error& error) {
      const bool alive = PQstatus(held.connection) == CONNECTION_OK;
      if (alive) PQclear(PQexec(held.connection, "ROLLBACK"));
      release(held.connection, alive && session.moved() < large_transfer);
      if (!alive) {
        // The others that waited in the pool died with it (a restarted database).
        drop_idle();
        reachable(false, error.what());
        // Only a reused connection that failed on BEGIN is tried again, since none of the work had
        // run. A later loss may have struck during COMMIT, when the transaction could already be
        // stored, and a rerun could apply it twice.
        if (held.reused && !begun && attempt < attempts) continue;
        return Fault::unavailable;
      }
      if (error.kind == Error::Kind::retry && attempt < attempts) continue;
      {
        std::lock_guard lock(m_mutex);
        m_last_error = error.what();
      }
      // A retry error on the fifth attempt also ends here and becomes unavailable, so the caller
      // can answer 503 rather than 500.
      return error.kind == Error::Kind::failed ? Fault::failed : Fault::unavailable;
    } catch (const std::exception&) {
      // Reached when something other than Error was thrown, for instance by work itself. The
      // transaction is rolled back and the connection closed rather than pooled.
      if (PQstatus(held.connection) == CONNECTION_OK) PQclear(PQexec(held.connection, "ROLLBACK"));
      release(held.connection, false);
      return Fault::failed;
    }
  }
}

// Takes the same path as real work, so it can wait up to 5 s for a free connection, and opening a
// new one can report the database as lost or found again.
bool Pool::ready() {
  return transact([](Session& session) { session.exec("SELECT 1"); }) == Fault::none;
}

}  // namespace lanxi::server::pg
