#pragma once

namespace lanxi {

/// Starts the desktop host: builds the application, opens "main", runs the event loop.
/// The command line may name one file to import; --help and --version only answer
/// and end, opening nothing, and any other option is refused with status 2.
int run(int argc, char** argv);

}  // namespace lanxi
