/*
 * Runs the queue and its channels through flow control, a page reload, turn-taking and the end
 * marker. One test sets a producer thread against a slow consumer; the others play both sides on
 * one thread, which works because ready callbacks run inside done or new_generation. The expected
 * numbers rest on an entry's cost, 64 plus its JSON and data, so a block sent with
 * {"event":"data"} costs 80 more than its data.
 */
#include "lib/push_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>
#include <utility>

namespace qm {
namespace {

// A producer that waits whenever the queue says it is full.
void produce(PushChannel& channel, int count, std::size_t size) {
  // The callback uses these locals from the consumer's thread. They outlive it because the queue
  // keeps it only when send answers false, and then the loop waits for it before going on.
  std::mutex m;
  std::condition_variable cv;
  for (int i = 0; i < count; ++i) {
    bool ready = false;
    const bool room = channel.send({{"event", "data"}}, Bytes(size, static_cast<std::uint8_t>(i)), [&] {
      std::lock_guard g(m);
      ready = true;
      // Notified under the lock, so the waiter cannot return and destroy cv during the call.
      cv.notify_one();
    });
    if (!room) {
      std::unique_lock g(m);
      cv.wait(g, [&] { return ready; });
    }
  }
  channel.end();
}

TEST(PushQueue, SlowConsumerBoundsMemoryAndKeepsOrder) {
  constexpr std::size_t kCapacity = 256 * 1024;
  constexpr std::size_t kBlock = 16 * 1024;
  constexpr int kBlocks = 400;  // 25 times the capacity
  // The share keeps its default of 6 MiB, so the capacity is what stops the producer: 16 blocks of
  // 16464 make 263424, past 262144. It resumes below half of that, at 7 blocks.
  PushQueue queue(kCapacity);
  std::atomic<bool> woken{false};
  queue.set_wakeup([&] { woken = true; });
  PushChannel channel(queue, queue.generation(), 1);
  std::thread producer([&] { produce(channel, kBlocks, kBlock); });

  std::size_t peak = 0, outstanding = 0;
  std::uint32_t expected = 0;
  bool ended = false;
  while (!ended) {
    auto batch = queue.take(64 * 1024);
    if (batch.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    const PushCosts costs = PushQueue::costs_of(batch);
    std::size_t cost = 0;
    for (auto& e : batch) {
      cost += e.cost();
      ASSERT_EQ(e.index, expected++);
      if (!e.json) {
        ended = true;
      } else {
        ASSERT_EQ(e.data->size(), kBlock);
        ASSERT_EQ((*e.data)[0], static_cast<std::uint8_t>(e.index));
      }
    }
    outstanding += cost;
    peak = std::max(peak, outstanding);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the page is slow
    queue.done(costs);
    outstanding -= cost;
  }
  producer.join();
  EXPECT_TRUE(woken);
  // The blocks take indexes 0 to 399 and the end marker 400, which leaves `expected` at 401.
  EXPECT_EQ(expected, static_cast<std::uint32_t>(kBlocks + 1));
  // At most the capacity plus the one block that filled it is ever held.
  EXPECT_LE(peak, kCapacity + kBlock + 256);
}

TEST(PushQueue, ReloadDropsTheOldPagesMessagesAndFreesItsProducers) {
  PushQueue queue(1024);
  PushChannel old_channel(queue, queue.generation(), 1);
  bool resumed = false;
  // 2048 bytes cost 2128, past the capacity of 1024, yet the entry is queued and its callback
  // kept.
  EXPECT_FALSE(old_channel.send({{"event", "data"}}, Bytes(2048), [&] { resumed = true; }));
  queue.new_generation();
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(queue.take(1 << 20).empty());
  EXPECT_TRUE(old_channel.send({{"event", "data"}}, Bytes(10), nullptr));  // dropped silently
  EXPECT_TRUE(queue.take(1 << 20).empty());

  // The same id on the new page load starts again at index 0.
  PushChannel fresh(queue, queue.generation(), 1);
  fresh.send({{"event", "open"}}, std::nullopt, nullptr);
  auto batch = queue.take(1 << 20);
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(*batch[0].json, R"({"event":"open"})");
  EXPECT_EQ(batch[0].index, 0u);
}

TEST(PushQueue, AFloodingChannelWaitsAtItsShareWhileOthersGoOn) {
  constexpr std::size_t kShare = 64 * 1024;
  constexpr std::size_t kBlock = 4096;
  PushQueue queue(16 * kShare, kShare);
  PushChannel flood(queue, queue.generation(), 1), quiet(queue, queue.generation(), 2);
  bool flood_resumed = false;
  // A block costs 4176: 15 make 62640 and stay under 65536, the 16th makes 66816 and is answered
  // false though queued, so `sent` ends at 15.
  int sent = 0;
  while (flood.send({{"event", "data"}}, Bytes(kBlock), [&] { flood_resumed = true; })) ++sent;
  // Held at its own share, far below the queue's capacity.
  EXPECT_EQ(sent, static_cast<int>(kShare / (kBlock + 64 + 16)));
  EXPECT_TRUE(quiet.send({{"event", "data"}}, Bytes(10), nullptr));

  // The quiet channel's message is in the first batch, however much the flood has queued.
  auto first = queue.take(2 * kBlock);
  // The two entries cost 4176 and 90; a second flood block would bring 4266 to 8442, past the 8192
  // asked for.
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].channel, 1u);
  EXPECT_EQ(first[1].channel, 2u);
  // Taking the quiet channel's message frees nothing of the flood's share.
  queue.done(PushQueue::costs_of({first[1]}));
  EXPECT_FALSE(flood_resumed);

  // The flood resumes once the page has taken half of its share.
  std::vector<PushEntry> taken = {first[0]};
  // The flood resumes at 7 blocks outstanding, 29232 and so within half the share, after nine of
  // its 16 are done.
  while (!flood_resumed) {
    auto batch = queue.take(kBlock);
    ASSERT_FALSE(batch.empty());
    for (const auto& e : batch) EXPECT_EQ(e.channel, 1u);
    queue.done(PushQueue::costs_of(batch));
    if (!taken.empty()) queue.done(PushQueue::costs_of(std::exchange(taken, {})));
  }
}

TEST(PushQueue, AWaitingChannelResumesWithRoomForAboutOneBatchNotHalfItsShare) {
  constexpr std::size_t kBlock = 64 * 1024;
  PushQueue queue;
  PushChannel game(queue, queue.generation(), 1);
  bool resumed = false;
  std::size_t queued = 0;
  while (game.send({{"event", "data"}}, Bytes(kBlock), [&] { resumed = true; })) queued += kBlock;
  // More than the page's flood limit of 4 MiB is read ahead before the game must wait.
  EXPECT_GT(queued, 4u * 1024 * 1024);
  // 96 blocks of 65616 are outstanding and the channel resumes at 79, the first count within 5
  // MiB. That is 17 blocks done, 1114112 bytes of data, exactly the upper bound below.
  std::size_t freed = 0;
  while (!resumed) {
    auto batch = queue.take(kBlock);
    ASSERT_FALSE(batch.empty());
    queue.done(PushQueue::costs_of(batch));
    freed += kBlock;
  }
  EXPECT_GE(freed, PushQueue::kDefaultResumeRoom - kBlock);
  EXPECT_LE(freed, PushQueue::kDefaultResumeRoom + kBlock);
}

TEST(PushQueue, BatchesTakeFromTheChannelsInTurnEachInItsOrder) {
  PushQueue queue;
  std::vector<std::unique_ptr<PushChannel>> channels;
  for (std::uint32_t id : {7u, 3u, 5u}) channels.push_back(std::make_unique<PushChannel>(queue, 0, id));
  for (int round = 0; round < 3; ++round)
    for (std::size_t c = 0; c < channels.size(); ++c)
      if (round <= static_cast<int>(c)) channels[c]->send({{"n", round}}, std::nullopt, nullptr);
  // Channel 7 has one message, 3 two and 5 three; two-entry batches go round the channels.
  std::vector<std::string> order;
  // An entry costs 71, so two fit in 200 and three do not. The third batch finds channels 7 and 3
  // empty and takes both its entries from channel 5.
  for (auto batch = queue.take(200); !batch.empty(); batch = queue.take(200))
    for (const auto& e : batch) order.push_back(std::to_string(e.channel) + ":" + std::to_string(e.index));
  EXPECT_EQ(order, (std::vector<std::string>{"3:0", "5:0", "7:0", "3:1", "5:1", "5:2"}));
}

TEST(PushQueue, EndMarkerCarriesTheNextIndexOnce) {
  PushQueue queue;
  PushChannel channel(queue, queue.generation(), 3);
  channel.send({{"event", "open"}}, std::nullopt, nullptr);
  channel.send({{"event", "close"}, {"data", nullptr}}, std::nullopt, nullptr);
  channel.end();
  // The repeated call must queue nothing, so the batch holds three entries.
  channel.end();
  auto batch = queue.take(1 << 20);
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_FALSE(batch[2].json.has_value());
  EXPECT_EQ(batch[2].index, 2u);
  EXPECT_EQ(batch[2].channel, 3u);
}

}  // namespace
}  // namespace qm
