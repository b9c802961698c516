#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// The one ordered queue of host-to-page messages. It is bounded: a producer whose
// push fills it is told to wait and is resumed once the page has caught up, so a
// flood slows the game server instead of growing the host's memory.
class PushQueue {
 public:
  // Bytes queued or handed to the page but not yet taken by it.
  static constexpr std::size_t kDefaultCapacity = 8 * 1024 * 1024;

  explicit PushQueue(std::size_t capacity = kDefaultCapacity);

  // Called (from the producer's thread) when the queue has work and no drain is
  // pending; the consumer then drains on its own thread.
  void set_wakeup(std::function<void()> wakeup);

  // Accepts `entry`. False when the queue is now full: `ready` runs once space is free.
  bool push(PushEntry entry, std::function<void()> ready);

  // Consumer: up to `max_cost` worth of entries (at least one when any is queued).
  // An empty answer ends the drain; the next push wakes the consumer again.
  std::vector<PushEntry> take(std::size_t max_cost);

  // Consumer: the page has taken `cost` worth of what `take` gave.
  void done(std::size_t cost);

  // The page in the window was replaced: channels of older loads go quiet.
  void new_generation();
  std::uint64_t generation() const;

 private:
  const std::size_t capacity_;
  mutable std::mutex lock_;
  std::vector<PushEntry> queued_;
  std::size_t outstanding_ = 0;
  bool drain_pending_ = false;
  std::uint64_t generation_ = 0;
  std::vector<std::function<void()>> waiting_;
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
