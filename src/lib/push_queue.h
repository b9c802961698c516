#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/event_channel.h"

namespace qm {

// One message on its way from the host to the page.
struct PushEntry {
  std::uint64_t generation;  // the page load it belongs to
  std::uint32_t channel;
  std::uint32_t index;
  std::optional<std::string> json;  // none for the end marker
  std::optional<Bytes> data;

  std::size_t cost() const;
};

// What the page has taken of one channel's messages.
struct PushCost {
  std::uint64_t generation;
  std::uint32_t channel;
  std::size_t cost;
};
using PushCosts = std::vector<PushCost>;

// The host-to-page messages, one ordered lane per channel. It is bounded twice: a producer
// is told to wait once its own channel's undelivered messages pass its share, or all of
// them pass the capacity, and is resumed once the page has caught up; so a flood slows its
// own game server, neither the host's memory nor the other channels. Batches take from the
// channels in turn, so one channel's flood delays another's next message by one batch.
class PushQueue {
 public:
  // Bytes queued or handed to the page but not yet taken by it, in all and per channel. A
  // channel's share is more than the page's flood limit (4 MiB a second): until it fills, a game's
  // reads keep the game's own pace, so the page can tell a flood from a backlog by their arrival.
  static constexpr std::size_t kDefaultCapacity = 16 * 1024 * 1024;
  static constexpr std::size_t kDefaultShare = 6 * 1024 * 1024;
  // A waiting channel resumes once this much of its share is free (or half of a smaller share):
  // a backlog then comes in pieces about one page batch long, never as a burst that looks like a flood.
  static constexpr std::size_t kDefaultResumeRoom = 1024 * 1024;

  explicit PushQueue(std::size_t capacity = kDefaultCapacity, std::size_t share = kDefaultShare,
                     std::size_t resume_room = kDefaultResumeRoom);

  // Called (from the producer's thread) when the queue has work and no drain is
  // pending; the consumer then drains on its own thread.
  void set_wakeup(std::function<void()> wakeup);

  // Accepts `entry`. False when its channel or the queue is now full: `ready` runs once
  // there is room again.
  bool push(PushEntry entry, std::function<void()> ready);

  // Consumer: up to `max_cost` worth of entries (at least one when any is queued), one
  // entry from each channel in turn, each channel's in its order. An empty answer ends
  // the drain; the next push wakes the consumer again.
  std::vector<PushEntry> take(std::size_t max_cost);

  // Consumer: the page has taken what `costs_of` counted of a batch `take` gave.
  void done(const PushCosts& costs);
  static PushCosts costs_of(const std::vector<PushEntry>& batch);

  // The page in the window was replaced: channels of older loads go quiet.
  void new_generation();
  std::uint64_t generation() const;

 private:
  struct Lane {
    std::deque<PushEntry> queued;
    std::size_t outstanding = 0;
    std::vector<std::function<void()>> waiting;
  };

  // Producers whose lane and the queue have room again; called with the lock held.
  std::vector<std::function<void()>> resumable();

  const std::size_t capacity_;
  const std::size_t share_;
  const std::size_t resume_room_;
  mutable std::mutex lock_;
  std::map<std::uint32_t, Lane> lanes_;
  std::uint32_t last_served_ = 0;  // the channel the last take ended with
  std::size_t outstanding_ = 0;
  bool drain_pending_ = false;
  std::uint64_t generation_ = 0;
  std::function<void()> wakeup_;
};

// A channel that pushes through the queue, tagged with the page load it belongs
// to; after a reload its messages are dropped silently.
class PushChannel final : public EventChannel {
 public:
  PushChannel(PushQueue& queue, std::uint64_t generation, std::uint32_t id);

  bool send(Json message, std::optional<Bytes> data, std::function<void()> ready) override;
  void end() override;

 private:
  PushQueue& queue_;
  const std::uint64_t generation_;
  const std::uint32_t id_;
  std::mutex lock_;
  std::uint32_t next_index_ = 0;
  bool ended_ = false;
};

}  // namespace qm
