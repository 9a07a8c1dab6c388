#include "http_server.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "body_budget.h"

namespace lanxi::server {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using boost::system::error_code;
using namespace std::chrono_literals;

/// One open connection as the shutdown sees it.
struct Connection {
  net::any_io_executor executor;  ///< its event loop: the cancel runs there, never beside the connection's own code
  std::function<void()> cancel;
  std::atomic<bool> idle{false};
  std::uint64_t id = 0;
};

/// What every connection shares: limits, the router, the workers, and the
/// bookkeeping for the connection caps and the clean stop.
struct Shared {
  const Limits& limits;
  const Router& router;
  net::thread_pool workers;
  net::thread_pool lease_workers;
  BodyBudget bodies;
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::uint64_t next_id = 0;
  std::map<std::uint64_t, Connection*> connections;
  size_t slots_taken = 0;
  std::map<net::ip::address, size_t> slots_by_address;

  Shared(const Limits& l, const Router& r)
      : limits(l), router(r), workers(l.workers), lease_workers(l.lease_workers), bodies(l.body_memory_bytes) {}

  size_t open_connections() {
    std::lock_guard lock(mutex);
    return connections.size();
  }

  /// Takes one of the connection slots for a client at `address`: false when all are
  /// taken, or when that address already holds its share.
  bool take_slot(const net::ip::address& address) {
    std::lock_guard lock(mutex);
    size_t& held = slots_by_address[address];
    if (slots_taken >= limits.connections || held >= limits.connections_per_address) {
      if (held == 0) slots_by_address.erase(address);
      return false;
    }
    ++held;
    ++slots_taken;
    return true;
  }
  void give_back_slot(const net::ip::address& address) {
    std::lock_guard lock(mutex);
    --slots_taken;
    if (--slots_by_address[address] == 0) slots_by_address.erase(address);
  }

  /// Closes connections that wait for a next request; busy ones close after their answer.
  void close_idle() {
    std::lock_guard lock(mutex);
    for (const auto& [id, connection] : connections) {
      if (!connection->idle) continue;
      // The connection may end before the cancel runs; it is looked up again by id then.
      net::post(connection->executor, [this, id = id] {
        std::lock_guard again(mutex);
        const auto found = connections.find(id);
        if (found != connections.end()) found->second->cancel();
      });
    }
  }
};

/// A connection slot held from the accept to the connection's end.
class Slot {
 public:
  static std::optional<Slot> take(Shared& shared, const net::ip::address& address) {
    if (!shared.take_slot(address)) return std::nullopt;
    return Slot(shared, address);
  }
  Slot(Slot&& other) noexcept : m_shared(std::exchange(other.m_shared, nullptr)), m_address(other.m_address) {}
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  Slot& operator=(Slot&&) = delete;
  ~Slot() {
    if (m_shared) m_shared->give_back_slot(m_address);
  }

 private:
  Slot(Shared& shared, const net::ip::address& address) : m_shared(&shared), m_address(address) {}
  Shared* m_shared;
  net::ip::address m_address;
};

/// Registers a connection for its lifetime.
class Registration {
 public:
  Registration(Shared& shared, Connection& connection) : m_shared(shared), m_connection(connection) {
    std::lock_guard lock(m_shared.mutex);
    m_connection.id = ++m_shared.next_id;
    m_shared.connections.emplace(m_connection.id, &m_connection);
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration() {
    std::lock_guard lock(m_shared.mutex);
    m_shared.connections.erase(m_connection.id);
  }

 private:
  Shared& m_shared;
  Connection& m_connection;
};

Response too_large(const Limits& limits) {
  return error_response(413, "请求内容太大（最多 " + std::to_string(limits.body_bytes / (1024 * 1024)) + " MB）");
}

/// RFC 9112 §3.2: an HTTP/1.1 request without a Host field, or any request with
/// more than one, is answered 400.
bool host_field_is_sound(const http::request<http::string_body>& message) {
  const auto hosts = message.count(http::field::host);
  return hosts == 1 || (hosts == 0 && message.version() < 11);
}

Request head_of(const http::request<http::string_body>& message) {
  std::vector<Header> headers;
  for (const auto& field : message) headers.push_back({std::string(field.name_string()), std::string(field.value())});
  const auto target = message.target();
  return make_request(std::string(message.method_string()), std::string_view(target.data(), target.size()),
                      std::move(headers));
}

http::response<http::string_body> to_message(Response response, unsigned version, bool keep_alive, bool head_only) {
  http::response<http::string_body> message{static_cast<http::status>(response.status), version};
  if (!response.content_type.empty()) message.set(http::field::content_type, response.content_type);
  for (auto& header : response.headers) message.insert(header.name, header.value);
  message.set("X-Content-Type-Options", "nosniff");
  message.keep_alive(keep_alive);
  const auto size = response.body.size();
  if (!head_only) message.body() = std::move(response.body);
  message.prepare_payload();
  if (head_only) message.content_length(size);
  return message;
}

/// A handler that throws (out of memory, a file system error) answers 500 and the server goes on.
Response handle_safely(const Router& router, const Request& request) {
  try {
    return router.handle(request);
  } catch (const std::exception&) {
    return error_response(500, "服务器内部错误，请稍后再试");
  }
}

/// Runs a handler on a pool of threads: handlers block on disk syncs or the database,
/// which must not hold up the threads that move bytes for every other connection.
net::awaitable<Response> handle_on(net::thread_pool& pool, const Router& router, const Request& request) {
  return net::co_spawn(
      pool, [&router, &request]() -> net::awaitable<Response> { co_return handle_safely(router, request); },
      net::use_awaitable);
}

template <class Stream>
net::awaitable<void> write_response(Stream& stream, Shared& shared, Response response, unsigned version,
                                    bool keep_alive, bool head_only) {
  auto message = to_message(std::move(response), version, keep_alive, head_only);
  beast::get_lowest_layer(stream).expires_after(shared.limits.body_timeout);
  error_code ec;
  co_await http::async_write(stream, message, net::redirect_error(net::use_awaitable, ec));
}

/// Room in the body budget for a body of `bytes`, waited for until the body time-out
/// (nullopt then, or when the server stops).
net::awaitable<std::optional<BodyBudget::Reservation>> reserve_body(Shared& shared, std::uint64_t bytes) {
  const auto deadline = std::chrono::steady_clock::now() + shared.limits.body_timeout;
  net::steady_timer timer(co_await net::this_coro::executor);
  for (;;) {
    if (auto reservation = shared.bodies.try_reserve(bytes)) co_return reservation;
    if (shared.stopping || std::chrono::steady_clock::now() >= deadline) co_return std::nullopt;
    timer.expires_after(10ms);
    error_code ignored;
    co_await timer.async_wait(net::redirect_error(net::use_awaitable, ignored));
  }
}

template <class Stream>
net::awaitable<void> serve_requests(Stream& stream, Shared& shared, Connection& connection) {
  beast::flat_buffer buffer;
  for (bool first = true;; first = false) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(shared.limits.header_bytes);
    parser.body_limit(shared.limits.body_bytes);
    // The first head must arrive within the header time-out of the accept, which the
    // session set (a TLS handshake spends of the same time); later ones within the idle time-out.
    if (!first) beast::get_lowest_layer(stream).expires_after(shared.limits.idle_timeout);
    // Idle first, then check for a stop: the shutdown sets the flag first, then looks for idle connections.
    connection.idle = buffer.size() == 0;
    if (shared.stopping) co_return;
    error_code ec;
    co_await http::async_read_header(stream, buffer, parser, net::redirect_error(net::use_awaitable, ec));
    connection.idle = false;
    // The parser already compares a declared Content-Length with the body limit; the head is complete then.
    if (ec == http::error::body_limit) {
      co_await write_response(stream, shared, shared.router.decorated(head_of(parser.get()), too_large(shared.limits)),
                              11, false, false);
      co_return;
    }
    if (ec == http::error::header_limit) {
      co_await write_response(stream, shared, error_response(431, "请求头太大"), 11, false, false);
      co_return;
    }
    if (ec.category() == http::make_error_code(http::error::end_of_stream).category() &&
        ec != http::error::end_of_stream) {
      co_await write_response(stream, shared, error_response(400, "请求格式不对"), 11, false, false);
      co_return;
    }
    if (ec) co_return;

    auto& message = parser.get();
    const unsigned version = message.version();
    const bool head_only = message.method() == http::verb::head;
    if (!host_field_is_sound(message)) {
      co_await write_response(stream, shared, error_response(400, "请求缺少 Host 头，或有不止一个"), version, false,
                              head_only);
      co_return;
    }
    bool keep_alive = message.keep_alive() && !shared.stopping;
    Request request = head_of(message);
    // Path, token and name checks come before any body byte is read.
    if (auto refusal = shared.router.screen(request)) {
      // An unread body cannot be skipped safely; such a connection ends after the answer.
      keep_alive = keep_alive && parser.is_done();
      co_await write_response(stream, shared, std::move(*refusal), version, keep_alive, head_only);
      if (!keep_alive) co_return;
      continue;
    }
    // A body of unknown length (chunked) may grow to the limit, so it reserves that much.
    const std::uint64_t body_size =
        parser.content_length() ? *parser.content_length() : (parser.chunked() ? shared.limits.body_bytes : 0);
    const auto reservation = co_await reserve_body(shared, body_size);
    if (!reservation) {
      co_await write_response(stream, shared, error_response(503, "服务器正忙，请稍后再试"), version, false, head_only);
      co_return;
    }
    if (beast::iequals(message[http::field::expect], "100-continue")) {
      http::response<http::empty_body> go_on{http::status::continue_, version};
      co_await http::async_write(stream, go_on, net::redirect_error(net::use_awaitable, ec));
      if (ec) co_return;
    }
    beast::get_lowest_layer(stream).expires_after(shared.limits.body_timeout);
    co_await http::async_read(stream, buffer, parser, net::redirect_error(net::use_awaitable, ec));
    if (ec == http::error::body_limit) {
      co_await write_response(stream, shared, shared.router.decorated(request, too_large(shared.limits)), version,
                              false, head_only);
      co_return;
    }
    if (ec) co_return;
    request.body = std::move(message.body());
    // Lock requests never queue behind saves that wait for the disk or the database:
    // leases in memory are answered here, leases in a database on threads of their own.
    // (No co_await inside a ?: — GCC 12 miscompiles that.)
    Response response;
    switch (shared.router.lane(request)) {
      case Router::Lane::event_loop:
        response = handle_safely(shared.router, request);
        break;
      case Router::Lane::leases:
        response = co_await handle_on(shared.lease_workers, shared.router, request);
        break;
      case Router::Lane::workers:
        response = co_await handle_on(shared.workers, shared.router, request);
        break;
    }
    keep_alive = keep_alive && !shared.stopping;
    co_await write_response(stream, shared, std::move(response), version, keep_alive, head_only);
    if (!keep_alive) co_return;
  }
}

net::awaitable<void> plain_session(tcp::socket socket, [[maybe_unused]] Slot slot, Shared& shared) {
  beast::tcp_stream stream(std::move(socket));
  Connection connection{stream.get_executor(), [&stream] { stream.cancel(); }};
  Registration registration(shared, connection);
  stream.expires_after(shared.limits.header_timeout);
  co_await serve_requests(stream, shared, connection);
  error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

net::awaitable<void> tls_session(tcp::socket socket, [[maybe_unused]] Slot slot, ssl::context& context,
                                 Shared& shared) {
  beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), context);
  Connection connection{stream.get_executor(), [&stream] { beast::get_lowest_layer(stream).cancel(); }};
  Registration registration(shared, connection);
  beast::get_lowest_layer(stream).expires_after(shared.limits.header_timeout);
  error_code ec;
  co_await stream.async_handshake(ssl::stream_base::server, net::redirect_error(net::use_awaitable, ec));
  if (ec) co_return;
  co_await serve_requests(stream, shared, connection);
  // A stopping server does not wait for the client's side of the TLS close.
  if (shared.stopping) co_return;
  beast::get_lowest_layer(stream).expires_after(2s);
  co_await stream.async_shutdown(net::redirect_error(net::use_awaitable, ec));
}

/// One event loop per thread: a connection lives on one loop for its whole life,
/// so its steps never hand over between threads (cheaper, and no strand needed).
class EventLoops {
 public:
  explicit EventLoops(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      m_loops.push_back(std::make_unique<net::io_context>(1));
      m_guards.emplace_back(m_loops.back()->get_executor());
    }
  }
  net::io_context& first() { return *m_loops.front(); }
  net::io_context& next() { return *m_loops[m_next++ % m_loops.size()]; }
  void stop() {
    for (auto& loop : m_loops) loop->stop();
  }
  /// Runs every loop on its own thread (the first on the caller's) until stop().
  void run() {
    std::vector<std::thread> runners;
    for (size_t i = 1; i < m_loops.size(); ++i) runners.emplace_back([loop = m_loops[i].get()] { loop->run(); });
    m_loops.front()->run();
    for (auto& runner : runners) runner.join();
  }

 private:
  std::vector<std::unique_ptr<net::io_context>> m_loops;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> m_guards;
  size_t m_next = 0;  // used by the accepting loop only
};

net::awaitable<void> accept_loop(tcp::acceptor& acceptor, EventLoops& loops, ssl::context* tls, Shared& shared) {
  for (;;) {
    error_code ec;
    tcp::socket socket = co_await acceptor.async_accept(loops.next(), net::redirect_error(net::use_awaitable, ec));
    if (shared.stopping || ec == net::error::operation_aborted) co_return;
    if (ec) continue;  // a connection that failed while being accepted
    // Beyond either cap a connection is closed at once rather than left to queue.
    const auto peer = socket.remote_endpoint(ec);
    auto slot = ec ? std::nullopt : Slot::take(shared, peer.address());
    if (!slot) {
      socket.close(ec);
      continue;
    }
    const auto executor = socket.get_executor();
    if (tls) {
      net::co_spawn(executor, tls_session(std::move(socket), std::move(*slot), *tls, shared), net::detached);
    } else {
      net::co_spawn(executor, plain_session(std::move(socket), std::move(*slot), shared), net::detached);
    }
  }
}

/// After a stop signal: no new connections, idle ones closed, busy ones
/// finishing their request, for at most the grace period.
net::awaitable<void> drain(EventLoops& loops, tcp::acceptor& acceptor, Shared& shared) {
  shared.stopping = true;
  error_code ignored;
  acceptor.close(ignored);
  net::steady_timer timer(loops.first());
  const auto deadline = std::chrono::steady_clock::now() + shared.limits.stop_grace;
  while (shared.open_connections() > 0 && std::chrono::steady_clock::now() < deadline) {
    shared.close_idle();
    timer.expires_after(20ms);
    co_await timer.async_wait(net::redirect_error(net::use_awaitable, ignored));
  }
  loops.stop();
}

// OpenSSL's own error ("asio.ssl error") names neither the file nor what is wrong with it.
Status readable(const char* what, const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return fail(std::string("读不了 TLS ") + what + "（" + path.string() + "）：" +
                std::error_code(errno, std::generic_category()).message());
  }
  ::close(fd);
  return Done{};
}

Result<std::unique_ptr<ssl::context>> make_tls_context(const TlsFiles& files) {
  if (auto found = readable("证书", files.certificate); !found) return found.failure();
  if (auto found = readable("私钥", files.key); !found) return found.failure();
  auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
  try {
    context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                         ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    context->use_certificate_chain_file(files.certificate.string());
    context->use_private_key_file(files.key.string(), ssl::context::pem);
  } catch (const boost::system::system_error& error) {
    return fail("读不了 TLS 证书或私钥（" + files.certificate.string() + "，" + files.key.string() + "）：" +
                error.code().message());
  }
  return context;
}

}  // namespace

Status serve(const Config& config, const Router& router, const std::function<void(unsigned short)>& on_listening) {
  std::unique_ptr<ssl::context> tls;
  if (config.tls) {
    auto made = make_tls_context(*config.tls);
    if (!made) return made.failure();
    tls = std::move(made.value());
  }
  // Made before the loops and so destroyed after them: connections still open when the
  // grace period ends are destroyed with their loop, and their registrations and slots
  // point into it.
  Shared shared(config.limits, router);
  EventLoops loops(std::max(2u, std::thread::hardware_concurrency()));
  net::io_context& io = loops.first();
  error_code ec;
  const auto address = net::ip::make_address(config.address, ec);
  if (ec) return fail("监听地址不对：" + config.address);
  tcp::acceptor acceptor(io);
  const tcp::endpoint endpoint(address, config.port);
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return fail("无法在 " + config.address + ":" + std::to_string(config.port) + " 监听：" + ec.message());

  net::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const error_code& error, int) {
    if (!error) net::co_spawn(io, drain(loops, acceptor, shared), net::detached);
  });
  net::co_spawn(io, accept_loop(acceptor, loops, tls.get(), shared), net::detached);
  on_listening(acceptor.local_endpoint().port());
  loops.run();
  // Handlers still running after the grace period finish their writes before the process ends.
  shared.workers.join();
  shared.lease_workers.join();
  return Done{};
}

}  // namespace lanxi::server
