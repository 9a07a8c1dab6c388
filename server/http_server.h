#pragma once
// The I/O loop: accepts connections (TLS unless the configuration asks for
// plain HTTP), reads requests within the limits and time-outs, and hands each
// complete request to the router: on a worker thread, or for lock requests
// (memory only) on the connection's own event loop. Nothing here decides what a
// request means.

#include <functional>

#include "common/result.h"
#include "config.h"
#include "router.h"

namespace lanxi::server {

/// Serves until SIGINT or SIGTERM, then stops accepting, lets running requests
/// finish (for at most limits.stop_grace, 10 s unless set) and returns. `on_listening` receives the bound
/// port once the server accepts connections (the configured port may be 0).
Status serve(const Config& config, const Router& router, const std::function<void(unsigned short)>& on_listening);

}  // namespace lanxi::server
