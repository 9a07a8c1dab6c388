#pragma once
// One operation at a time per key (a file name, a backup folder): callers on
// different keys never wait for each other, and a key's entry lives only while
// someone holds or waits for it.

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace lanxi::server {

class KeyedMutex {
 public:
  /// Holds one key from construction to destruction.
  /// @example { KeyedMutex::Guard guard(files, "notes"); … } // no other "notes" operation runs here
  class Guard {
   public:
    Guard(KeyedMutex& owner, std::string key) : m_owner(owner), m_key(std::move(key)) { m_owner.acquire(m_key); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { m_owner.release(m_key); }

   private:
    KeyedMutex& m_owner;
    std::string m_key;
  };

 private:
  struct Entry {
    bool held = false;
    int waiting = 0;
  };

  void acquire(const std::string& key) {
    std::unique_lock lock(m_mutex);
    Entry& entry = m_entries[key];
    ++entry.waiting;
    m_released.wait(lock, [&] { return !entry.held; });
    --entry.waiting;
    entry.held = true;
  }

  void release(const std::string& key) {
    std::lock_guard lock(m_mutex);
    auto found = m_entries.find(key);
    found->second.held = false;
    if (found->second.waiting == 0) m_entries.erase(found);
    m_released.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_released;
  std::map<std::string, Entry> m_entries;  // std::map: references stay valid while others are inserted
};

}  // namespace lanxi::server
