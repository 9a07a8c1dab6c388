#pragma once

namespace lanxi {

/// Starts the desktop host: builds the application, opens "main", runs the event loop.
/// The program offers no command-line options, so it reads none.
int run();

}  // namespace lanxi
