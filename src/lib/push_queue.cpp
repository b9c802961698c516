#include "lib/push_queue.h"

namespace qm {

// A message's fixed share of the page's work, beyond its bytes.
inline constexpr std::size_t kEntryOverhead = 64;

std::size_t PushEntry::cost() const { return kEntryOverhead + (json ? json->size() : 0) + (data ? data->size() : 0); }

PushQueue::PushQueue(std::size_t capacity) : capacity_(capacity) {}

void PushQueue::set_wakeup(std::function<void()> wakeup) {
  std::lock_guard guard(lock_);
  wakeup_ = std::move(wakeup);
}

bool PushQueue::push(PushEntry entry, std::function<void()> ready) {
  std::function<void()> wake;
  bool room;
  {
    std::lock_guard guard(lock_);
    if (entry.generation != generation_) return true;
    outstanding_ += entry.cost();
    queued_.push_back(std::move(entry));
    room = outstanding_ < capacity_;
    if (!room) waiting_.push_back(std::move(ready));
    if (!drain_pending_) {
      drain_pending_ = true;
      wake = wakeup_;
    }
  }
  if (wake) wake();
  return room;
}

std::vector<PushEntry> PushQueue::take(std::size_t max_cost) {
  std::lock_guard guard(lock_);
  std::vector<PushEntry> batch;
  std::size_t cost = 0;
  std::size_t n = 0;
  for (; n < queued_.size(); ++n) {
    const std::size_t c = queued_[n].cost();
    if (!batch.empty() && cost + c > max_cost) break;
    cost += c;
    batch.push_back(std::move(queued_[n]));
  }
  queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(n));
  if (batch.empty()) drain_pending_ = false;
  return batch;
}

void PushQueue::done(std::size_t cost) {
  std::vector<std::function<void()>> resume;
  {
    std::lock_guard guard(lock_);
    outstanding_ = cost > outstanding_ ? 0 : outstanding_ - cost;
    // Resume at half capacity, so producers do not wake for every small batch.
    if (outstanding_ < capacity_ / 2) resume.swap(waiting_);
  }
  for (auto& r : resume)
    if (r) r();
}

void PushQueue::new_generation() {
  std::vector<std::function<void()>> resume;
  {
    std::lock_guard guard(lock_);
    ++generation_;
    for (const auto& e : queued_) outstanding_ -= e.cost();
    queued_.clear();
    resume.swap(waiting_);
  }
  for (auto& r : resume)
    if (r) r();
}

std::uint64_t PushQueue::generation() const {
  std::lock_guard guard(lock_);
  return generation_;
}

PushChannel::PushChannel(PushQueue& queue, std::uint64_t generation, std::uint32_t id)
    : queue_(queue), generation_(generation), id_(id) {}

bool PushChannel::send(Json message, std::optional<Bytes> data, std::function<void()> ready) {
  std::uint32_t index;
  {
    std::lock_guard guard(lock_);
    if (ended_) return true;
    index = next_index_++;
  }
  return queue_.push({generation_, id_, index, message.dump(), std::move(data)}, std::move(ready));
}

void PushChannel::end() {
  std::uint32_t index;
  {
    std::lock_guard guard(lock_);
    if (ended_) return;
    ended_ = true;
    index = next_index_;
  }
  queue_.push({generation_, id_, index, std::nullopt, std::nullopt}, nullptr);
}

}  // namespace qm
