#include <gtest/gtest.h>

#include <future>

#include "lib/push_queue.h"
#include "tcp/test_support.h"

namespace qm::test {
namespace {

// More than the loopback socket buffers hold, so a server that floods stalls once the client stops reading.
constexpr std::size_t kFlood = 16 * 1024 * 1024;
constexpr auto kStall = 100ms;

TEST(Backpressure, ThePageBeingBehindStopsReadingUntilItCatchesUp) {
  const Bytes flood = pattern(kFlood);
  std::promise<std::size_t> stalled;
  LoopbackServer server([&](Peer& p) {
    const std::size_t n = p.write_until_stalled(flood, kStall);
    stalled.set_value(n);
    p.write(Bytes(flood.begin() + static_cast<std::ptrdiff_t>(n), flood.end()));
  });
  Host host;
  auto events = std::make_shared<RecordingChannel>();
  events->set_behind(true);
  host.conns->connect("127.0.0.1", server.port(), false, events);

  auto written = stalled.get_future();
  ASSERT_EQ(written.wait_for(kTestWait), std::future_status::ready);
  const std::size_t n = written.get();
  EXPECT_LT(n, kFlood);
  EXPECT_EQ(events->summary(), "open");

  events->set_behind(false);
  events->catch_up();
  ASSERT_TRUE(events->wait_ended());
  EXPECT_EQ(events->data(), flood);
  // The read after the hold says how long reading was held (at least the server's stall); the
  // page's flood guard allows for what the game sent meanwhile.
  const auto messages = events->messages();
  double held = 0;
  for (const auto& message : messages)
    if (message.json.contains("held")) held += message.json["held"].get<double>();
  EXPECT_GE(held, static_cast<double>(kStall.count()));
}

TEST(Backpressure, CloseIsTakenWhileReadingIsPaused) {
  const Bytes flood = pattern(kFlood);
  std::promise<void> stalled;
  LoopbackServer server([&](Peer& p) {
    p.write_until_stalled(flood, kStall);
    stalled.set_value();
    p.read_to_end();
  });
  Host host;
  auto events = std::make_shared<RecordingChannel>();
  events->set_behind(true);
  const std::uint32_t id = host.conns->connect("127.0.0.1", server.port(), false, events);
  ASSERT_EQ(stalled.get_future().wait_for(kTestWait), std::future_status::ready);
  host.conns->send(id, {1, 2});
  host.conns->close(id);
  ASSERT_TRUE(events->wait_ended());
  EXPECT_EQ(events->summary(), "open close:null");
}

// Forwards to the real channel and notes when the host ends it.
class EndSpy : public EventChannel {
 public:
  explicit EndSpy(ChannelPtr inner) : inner_(std::move(inner)) {}
  bool send(Json message, std::optional<Bytes> data, std::function<void()> ready) override {
    return inner_->send(std::move(message), std::move(data), std::move(ready));
  }
  void end() override {
    inner_->end();
    ended.set_value();
  }
  std::promise<void> ended;

 private:
  ChannelPtr inner_;
};

TEST(Backpressure, AChannelOfAReloadedPageNeitherBlocksNorGrows) {
  const Bytes flood = pattern(kFlood);
  std::promise<void> stalled;
  LoopbackServer server([&](Peer& p) {
    const std::size_t n = p.write_until_stalled(flood, kStall);
    stalled.set_value();
    p.write(Bytes(flood.begin() + static_cast<std::ptrdiff_t>(n), flood.end()));
  });
  PushQueue queue(256 * 1024);  // nobody drains it: the page never takes anything
  Host host;
  auto spy = std::make_shared<EndSpy>(std::make_shared<PushChannel>(queue, queue.generation(), 1));
  host.conns->connect("127.0.0.1", server.port(), false, spy);
  ASSERT_EQ(stalled.get_future().wait_for(kTestWait), std::future_status::ready);

  queue.new_generation();  // the page reloads
  ASSERT_EQ(spy->ended.get_future().wait_for(kTestWait), std::future_status::ready);
  EXPECT_TRUE(queue.take(1 << 30).empty());
}

}  // namespace
}  // namespace qm::test
