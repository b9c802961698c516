/*
 * Carries messages from producers to a consumer and holds producers back by counting cost. A push
 * adds the entry's cost to its lane and to the whole; take hands entries out but leaves both
 * counts standing, and done lowers them, so the costs_of each batch must reach done or waiting
 * producers stay waiting. The queue's lock guards the shared state, while the wakeup and the ready
 * callbacks run after it is released, so they may call back into the queue.
 */
#include "lib/push_queue.h"

#include <algorithm>

namespace qm {

// A message's fixed share of the page's work, beyond its bytes.
inline constexpr std::size_t kEntryOverhead = 64;

std::size_t PushEntry::cost() const { return kEntryOverhead + (json ? json->size() : 0) + (data ? data->size() : 0); }

// A resume room larger than the share could never become free, and done would never resume the
// lane. Hence the cap: a share of 64 KiB with the default room resumes at 32 KiB.
PushQueue::PushQueue(std::size_t capacity, std::size_t share, std::size_t resume_room)
    : capacity_(capacity), share_(share), resume_room_(std::min(resume_room, share / 2)) {}

void PushQueue::set_wakeup(std::function<void()> wakeup) {
  std::lock_guard guard(lock_);
  wakeup_ = std::move(wakeup);
}

bool PushQueue::push(PushEntry entry, std::function<void()> ready) {
  std::function<void()> wake;
  bool room;
  {
    std::lock_guard guard(lock_);
    // An entry of an older page load is dropped, and answering true keeps its producer from
    // waiting for a `ready` that would never run.
    if (entry.generation != generation_) return true;
    const std::size_t cost = entry.cost();
    Lane& lane = lanes_[entry.channel];
    lane.outstanding += cost;
    outstanding_ += cost;
    lane.queued.push_back(std::move(entry));
    // The entry is already queued even if it overfills the lane; false only asks the producer to
    // stop.
    room = lane.outstanding < share_ && outstanding_ < capacity_;
    if (!room) lane.waiting.push_back(std::move(ready));
    // One wakeup covers all pushes until take answers empty.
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
  bool full = false;
  while (!full) {
    bool took = false;
    // One round: the channels after the one served last, then from the start.
    auto lane = lanes_.upper_bound(last_served_);
    for (std::size_t visited = 0; visited < lanes_.size() && !full; ++visited, ++lane) {
      if (lane == lanes_.end()) lane = lanes_.begin();
      if (lane->second.queued.empty()) continue;
      const std::size_t c = lane->second.queued.front().cost();
      // The first entry goes out whatever its cost, else one above max_cost would block the queue
      // for good.
      if (!batch.empty() && cost + c > max_cost) {
        full = true;
        break;
      }
      cost += c;
      batch.push_back(std::move(lane->second.queued.front()));
      lane->second.queued.pop_front();
      last_served_ = lane->first;
      took = true;
    }
    if (!took) break;
  }
  if (batch.empty()) drain_pending_ = false;
  return batch;
}

PushCosts PushQueue::costs_of(const std::vector<PushEntry>& batch) {
  PushCosts costs;
  for (const PushEntry& entry : batch) {
    if (!costs.empty() && costs.back().channel == entry.channel && costs.back().generation == entry.generation)
      costs.back().cost += entry.cost();
    else
      costs.push_back({entry.generation, entry.channel, entry.cost()});
  }
  return costs;
}

std::vector<std::function<void()>> PushQueue::resumable() {
  std::vector<std::function<void()>> resume;
  // Resume at half the capacity, and with room for about a batch in a channel's share, so
  // producers do not wake for every small batch.
  if (outstanding_ >= capacity_ / 2) return resume;
  for (auto it = lanes_.begin(); it != lanes_.end();) {
    Lane& lane = it->second;
    // With the default sizes a lane resumes at 5 MiB outstanding or less, provided the whole is
    // under 8 MiB.
    if (lane.outstanding + resume_room_ <= share_) {
      for (auto& r : lane.waiting) resume.push_back(std::move(r));
      lane.waiting.clear();
    }
    // A lane whose entries are taken but not yet done must stay, as it holds their count.
    const bool idle = lane.queued.empty() && lane.outstanding == 0 && lane.waiting.empty();
    it = idle ? lanes_.erase(it) : std::next(it);
  }
  return resume;
}

void PushQueue::done(const PushCosts& costs) {
  std::vector<std::function<void()>> resume;
  {
    std::lock_guard guard(lock_);
    for (const PushCost& c : costs) {
      outstanding_ = c.cost > outstanding_ ? 0 : outstanding_ - c.cost;
      // A batch of the page before a reload counts only toward the whole.
      if (c.generation != generation_) continue;
      const auto lane = lanes_.find(c.channel);
      if (lane != lanes_.end())
        lane->second.outstanding = c.cost > lane->second.outstanding ? 0 : lane->second.outstanding - c.cost;
    }
    resume = resumable();
  }
  for (auto& r : resume)
    if (r) r();
}

void PushQueue::new_generation() {
  std::vector<std::function<void()>> resume;
  {
    std::lock_guard guard(lock_);
    ++generation_;
    for (auto& [channel, lane] : lanes_) {
      // Only queued costs are given back here; a batch already taken is subtracted when its done
      // arrives.
      for (const auto& e : lane.queued) outstanding_ -= e.cost();
      for (auto& r : lane.waiting) resume.push_back(std::move(r));
    }
    lanes_.clear();
    last_served_ = 0;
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
  // The marker has no producer to resume, so an empty function may land in `waiting`; done and
  // new_generation test for that before calling.
  queue_.push({generation_, id_, index, std::nullopt, std::nullopt}, nullptr);
}

}  // namespace qm
