#include "https_client.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <csignal>
#include <variant>

namespace lanxi::server::testing {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

}  // namespace

std::string_view Reply::header(std::string_view name) const {
  for (const auto& header : headers) {
    if (same_header_name(header.name, name)) return header.value;
  }
  return {};
}

struct HttpClient::Connection {
  net::io_context io;
  ssl::context tls{ssl::context::tls_client};
  std::variant<std::monostate, beast::tcp_stream, beast::ssl_stream<beast::tcp_stream>> stream;
  beast::flat_buffer buffer;

  template <class Action>
  void with_stream(Action&& action) {
    if (auto* plain = std::get_if<beast::tcp_stream>(&stream)) return action(*plain);
    action(std::get<beast::ssl_stream<beast::tcp_stream>>(stream));
  }
};

HttpClient::HttpClient(unsigned short port, std::string ca_file) : m_port(port), m_ca_file(std::move(ca_file)) {
  // A server that goes away mid-request must be an error here, not the end of the process.
  std::signal(SIGPIPE, SIG_IGN);
}

HttpClient::~HttpClient() = default;

namespace {

template <class Stream>
void open_stream(Stream& stream, unsigned short port) {
  beast::get_lowest_layer(stream).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
}

http::request<http::string_body> make_message(const std::string& method, const std::string& target,
                                              const std::vector<Header>& headers, const std::string& body) {
  http::request<http::string_body> message{http::string_to_verb(method), target, 11};
  message.set(http::field::host, "localhost");
  for (const auto& header : headers) message.set(header.name, header.value);
  message.body() = body;
  message.prepare_payload();
  return message;
}

template <class Stream>
Reply read_reply(Stream& stream, beast::flat_buffer& buffer, bool head_only = false) {
  http::response_parser<http::string_body> parser;
  parser.skip(head_only);  // an answer to HEAD announces a body it does not carry
  parser.body_limit(256ull * 1024 * 1024);
  http::read(stream, buffer, parser);
  Reply reply;
  reply.status = static_cast<int>(parser.get().result_int());
  reply.body = std::move(parser.get().body());
  for (const auto& field : parser.get())
    reply.headers.push_back({std::string(field.name_string()), std::string(field.value())});
  return reply;
}

}  // namespace

Reply HttpClient::send(const std::string& method, const std::string& target, const std::vector<Header>& headers,
                       const std::string& body) {
  const auto message = make_message(method, target, headers, body);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool fresh = !m_connection;
    try {
      if (fresh) {
        m_connection = std::make_unique<Connection>();
        if (m_ca_file.empty()) {
          m_connection->stream.emplace<beast::tcp_stream>(m_connection->io);
          open_stream(std::get<beast::tcp_stream>(m_connection->stream), m_port);
        } else {
          m_connection->tls.load_verify_file(m_ca_file);
          m_connection->tls.set_verify_mode(ssl::verify_peer);
          auto& tls =
              m_connection->stream.emplace<beast::ssl_stream<beast::tcp_stream>>(m_connection->io, m_connection->tls);
          ::SSL_set_tlsext_host_name(tls.native_handle(), "localhost");
          ::SSL_set1_host(tls.native_handle(), "localhost");
          open_stream(tls, m_port);
          tls.handshake(ssl::stream_base::client);
        }
      }
      Reply reply;
      m_connection->with_stream([&](auto& stream) {
        http::write(stream, message);
        reply = read_reply(stream, m_connection->buffer, method == "HEAD");
      });
      if (reply.header("Connection") == "close") m_connection.reset();
      return reply;
    } catch (const std::exception& error) {
      m_connection.reset();
      // A kept-alive connection the server has closed meanwhile: one fresh try.
      if (fresh) return Reply{0, {}, {}, error.what()};
    }
  }
  return Reply{0, {}, {}, "no answer"};
}

template <class WriteBody>
Reply HttpClient::send_head_then(const std::string& method, const std::string& target,
                                 const std::vector<Header>& headers, WriteBody write_body) {
  Reply reply;
  try {
    if (!m_connection) send("GET", "/lanxi-no-such-path");  // opens the connection
    if (!m_connection) return Reply{0, {}, {}, "no connection"};
    http::request<http::string_body> message{http::string_to_verb(method), target, 11};
    message.set(http::field::host, "localhost");
    for (const auto& header : headers) message.set(header.name, header.value);
    m_connection->with_stream([&](auto& stream) {
      http::request_serializer<http::string_body> serializer(message);
      http::write_header(stream, serializer);
      write_body(stream);
      reply = read_reply(stream, m_connection->buffer);
    });
  } catch (const std::exception& error) {
    reply.error = error.what();
  }
  m_connection.reset();
  return reply;
}

Reply HttpClient::send_head_only(const std::string& method, const std::string& target,
                                 const std::vector<Header>& headers, size_t extra_body) {
  const std::string chunk(64 * 1024, ' ');
  return send_head_then(method, target, headers, [&](auto& stream) {
    boost::system::error_code ignored;
    for (size_t sent = 0; sent < extra_body && !ignored; sent += chunk.size()) {
      net::write(stream, net::buffer(chunk), ignored);
    }
  });
}

Reply HttpClient::send_in_place(const std::string& method, const std::string& target,
                                const std::vector<Header>& headers, std::string_view body) {
  return send_head_then(method, target, headers, [&](auto& stream) {
    boost::system::error_code ignored;
    net::write(stream, net::buffer(body.data(), body.size()), ignored);
  });
}

}  // namespace lanxi::server::testing
