#pragma once
// One background thread that runs jobs strictly in the order they were posted,
// so the host's commands keep their arrival order without blocking the window.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lanxi::framework {

class SerialWorker {
 public:
  SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;
  /// Finishes the jobs already posted, then stops the thread.
  ~SerialWorker();

  void post(std::function<void()> job);

 private:
  void loop();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  bool m_stopping = false;
  std::thread m_thread;
};

}  // namespace lanxi::framework
