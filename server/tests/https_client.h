#pragma once
// A real HTTP client for the integration tests and the load benchmark: one
// keep-alive connection over TLS (verifying the server against a given
// certificate) or plain TCP, on Boost.Beast.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "message.h"

namespace lanxi::server::testing {

struct Reply {
  int status = 0;  ///< 0 when the exchange failed; `error` says why
  std::string body;
  std::vector<Header> headers;
  std::string error;
  std::string_view header(std::string_view name) const;
};

class HttpClient {
 public:
  /// `ca_file` empty: plain HTTP. Otherwise TLS, trusting only that certificate, for host "localhost".
  HttpClient(unsigned short port, std::string ca_file);
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  /// Sends one request, connecting first when needed; a failure closes the connection.
  Reply send(const std::string& method, const std::string& target, const std::vector<Header>& headers = {},
             const std::string& body = {});

  /// Sends only a request head (and then `extra_body` bytes, ignoring write errors) and
  /// reads whatever answer comes: for refusals that must not wait for a body.
  Reply send_head_only(const std::string& method, const std::string& target, const std::vector<Header>& headers,
                       size_t extra_body = 0);

  /// Sends a head (which must announce the body's length) and then `body` from where
  /// it lies, without a copy: for many large bodies at once.
  Reply send_in_place(const std::string& method, const std::string& target, const std::vector<Header>& headers,
                      std::string_view body);

 private:
  /// Sends a head on the open (or a newly opened) connection, lets `write_body` write
  /// what follows it, reads the answer and closes the connection.
  template <class WriteBody>
  Reply send_head_then(const std::string& method, const std::string& target, const std::vector<Header>& headers,
                       WriteBody write_body);

  struct Connection;
  std::unique_ptr<Connection> m_connection;
  unsigned short m_port;
  std::string m_ca_file;
};

}  // namespace lanxi::server::testing
