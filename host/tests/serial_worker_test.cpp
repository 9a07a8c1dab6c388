#include "framework/serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace lanxi::framework {
namespace {

TEST(SerialWorker, RunsJobsOneAtATimeInPostOrderOffTheCallingThread) {
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::thread::id worker_thread;
  {
    SerialWorker worker;
    for (int i = 0; i < 200; ++i) {
      worker.post([&, i] {
        if (running.fetch_add(1) != 0) overlapped = true;
        worker_thread = std::this_thread::get_id();
        order.push_back(i);
        running.fetch_sub(1);
      });
    }
  }  // the destructor finishes what was posted
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(overlapped);
  EXPECT_NE(worker_thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace lanxi::framework
