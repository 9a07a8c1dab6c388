#pragma once
// The kill -9 loop shared by the store's and the server's suites: a child process
// saves numbered documents one after another and acknowledges each through a pipe;
// the parent kills it at a random moment, then checks what the files hold.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace lanxi::reliability {

/// The document of save number `seq`: valid JSON of 10 KB to 5 MB (sizes spread
/// evenly on a log scale), the same bytes every time it is made.
inline std::string numbered_document(uint64_t seq) {
  std::mt19937_64 random(seq * 0x9E3779B97F4A7C15ull + 1);
  const double exponent = std::uniform_real_distribution<double>(std::log(10e3), std::log(5e6))(random);
  const auto size = static_cast<size_t>(std::exp(exponent));
  std::string text = "{\"seq\":" + std::to_string(seq) + ",\"records\":[";
  text.reserve(size + 200);
  for (uint64_t n = 0; text.size() < size; ++n) {
    text += "{\"id\":\"rec." + std::to_string(random() % 1000000) + "\",\"content\":\"鸟从东方飞来，第 " +
            std::to_string(n % 9 + 1) + " 位\",\"shu\":" + std::to_string(random() % 101) + "},";
  }
  text.back() = ']';
  text += '}';
  return text;
}

/// The number a document begins with, when it is one of ours and whole.
inline std::optional<uint64_t> document_number(const std::string& bytes) {
  constexpr std::string_view head = "{\"seq\":";
  if (bytes.compare(0, head.size(), head) != 0) return std::nullopt;
  const uint64_t seq = std::strtoull(bytes.c_str() + head.size(), nullptr, 10);
  if (bytes != numbered_document(seq)) return std::nullopt;
  return seq;
}

struct KillLoop {
  int kills = 100;
  /// Saves document `seq`; runs in the child, which is killed in the middle of some save.
  std::function<void(uint64_t seq)> save;
  /// Checks the files after a kill, given the last acknowledged save (0: none yet);
  /// answers the number now on disk, or a fault that ends the run.
  std::function<std::pair<uint64_t, std::string>(uint64_t acknowledged)> check;
};

/// Runs the loop; prints one line of figures and answers the exit status.
inline int run_kill_loop(const KillLoop& loop, const char* name) {
  std::mt19937 random(std::random_device{}());
  uint64_t on_disk = 0;
  uint64_t saves = 0;
  for (int kill = 1; kill <= loop.kills; ++kill) {
    int acks[2];
    if (::pipe(acks) != 0) return std::perror("pipe"), 2;
    const uint64_t first = on_disk + 1;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(acks[0]);
      for (uint64_t seq = first;; ++seq) {
        loop.save(seq);
        if (::write(acks[1], &seq, sizeof seq) != sizeof seq) ::_exit(3);
      }
    }
    ::close(acks[1]);
    // Anywhere from before the first save to a few saves in, so every step of a save gets hit.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    uint64_t acknowledged = on_disk;
    for (uint64_t seq; ::read(acks[0], &seq, sizeof seq) == sizeof seq;) acknowledged = seq;
    ::close(acks[0]);
    if (!WIFSIGNALED(status)) {
      std::fprintf(stderr, "%s: the saving process ended by itself (status %d)\n", name, status);
      return 1;
    }
    saves += acknowledged - on_disk;
    auto [now, fault] = loop.check(acknowledged);
    if (!fault.empty()) {
      std::fprintf(stderr, "%s: after kill %d (last acknowledged save %llu): %s\n", name, kill,
                   static_cast<unsigned long long>(acknowledged), fault.c_str());
      return 1;
    }
    on_disk = now;
  }
  std::printf("%s: %d kills during %llu acknowledged saves of 10 KB to 5 MB, every file whole and as acknowledged\n",
              name, loop.kills, static_cast<unsigned long long>(saves));
  return 0;
}

/// The number of kills from the command line (the first argument), else `fallback`.
inline int kills_from(int argc, char** argv, int fallback) { return argc > 1 ? std::atoi(argv[1]) : fallback; }

}  // namespace lanxi::reliability
