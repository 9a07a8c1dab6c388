#include "lease_table.h"

namespace lanxi::server {

LeaseAnswer LeaseTable::take(const std::string& file, const std::string& holder,
                             std::chrono::steady_clock::time_point now) {
  std::lock_guard guard(m_mutex);
  auto found = m_leases.find(file);
  const bool live = found != m_leases.end() && found->second.expires > now;
  if (live && found->second.holder != holder) return {LeaseOutcome::held_by_other, found->second};
  const Lease lease{holder, now + m_length};
  m_leases.insert_or_assign(file, lease);
  return {live ? LeaseOutcome::renewed : LeaseOutcome::taken, lease};
}

LeaseAnswer LeaseTable::release(const std::string& file, const std::string& holder,
                                std::chrono::steady_clock::time_point now) {
  std::lock_guard guard(m_mutex);
  auto found = m_leases.find(file);
  if (found == m_leases.end() || found->second.expires <= now) {
    if (found != m_leases.end()) m_leases.erase(found);
    return {LeaseOutcome::already_free, std::nullopt};
  }
  if (found->second.holder != holder) return {LeaseOutcome::held_by_other, found->second};
  m_leases.erase(found);
  return {LeaseOutcome::released, std::nullopt};
}

std::optional<Lease> LeaseTable::live(const std::string& file, std::chrono::steady_clock::time_point now) const {
  std::lock_guard guard(m_mutex);
  const auto found = m_leases.find(file);
  if (found == m_leases.end() || found->second.expires <= now) return std::nullopt;
  return found->second;
}

std::optional<Lease> LeaseTable::barring(const std::string& file, const std::string& holder,
                                         std::chrono::steady_clock::time_point now) const {
  auto lease = live(file, now);
  if (lease && lease->holder == holder) return std::nullopt;
  return lease;
}

void LeaseTable::forget(const std::string& file) {
  std::lock_guard guard(m_mutex);
  m_leases.erase(file);
}

}  // namespace lanxi::server
