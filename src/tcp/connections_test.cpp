/*
 * Drives the connection table over real loopback sockets and checks what a caller can observe: the
 * ids, the order and text of the events, and the bytes on both sides. A Host supplies the table
 * and its thread pools, a LoopbackServer plays the remote end on its own thread, and a
 * RecordingChannel collects the events. The tests wait on the channel before they judge it,
 * because events arrive from other threads.
 */
#include "tcp/connections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "tcp/test_support.h"

namespace qm::test {
namespace {

std::shared_ptr<RecordingChannel> channel() { return std::make_shared<RecordingChannel>(); }

TEST(Connections, RefusedConnectionSendsTheCloseEventAlone) {
  Host host;
  auto events = channel();
  host.conns->connect("127.0.0.1", closed_port(), false, events);
  ASSERT_TRUE(events->wait_ended());
  EXPECT_EQ(events->summary(), "close:the server refused the connection");
}

TEST(Connections, IdsCountUpFromOneAlsoAfterAFailedAttempt) {
  LoopbackServer server([](Peer&) {});
  Host host;
  auto failed = channel(), first = channel(), second = channel();
  // An id is used up by the call itself, not by success: the refused attempt takes 1, so the next
  // two get 2 and 3.
  EXPECT_EQ(host.conns->connect("127.0.0.1", closed_port(), false, failed), 1u);
  ASSERT_TRUE(failed->wait_ended());
  EXPECT_EQ(host.conns->connect("127.0.0.1", server.port(), false, first), 2u);
  EXPECT_EQ(host.conns->connect("localhost", server.port(), false, second), 3u);
  EXPECT_TRUE(first->wait_ended());
  EXPECT_TRUE(second->wait_ended());
}

// One way for the server to end a link. serve runs after the client's first bytes have arrived;
// events is the expected summary() text and data the bytes the client should have received.
struct PeerCase {
  const char* name;
  std::function<void(Peer&)> serve;
  std::string events;
  Bytes data;
};

class PeerEnds : public testing::TestWithParam<PeerCase> {};

TEST_P(PeerEnds, EveryLinkEndsInOneCloseEvent) {
  // The server acts once the client, open, has said something: a reset that beats the
  // client's connect completion fails the connect itself, and that link sends its close alone.
  LoopbackServer server([&](Peer& p) {
    p.read_some();
    GetParam().serve(p);
  });
  Host host;
  auto events = channel();
  const std::uint32_t id = host.conns->connect("127.0.0.1", server.port(), false, events);
  // The first message is the open event. The byte sent after it is what releases the server's
  // read_some, so serve cannot run before the client is open.
  ASSERT_TRUE(events->wait_messages(1));
  host.conns->send(id, {1});
  ASSERT_TRUE(events->wait_ended());
  EXPECT_EQ(events->summary(), GetParam().events);
  EXPECT_EQ(events->data(), GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(
    Tcp, PeerEnds,
    testing::Values(PeerCase{"AcceptAndClose", [](Peer&) {}, "open close:null", {}},
                    PeerCase{"Reset", [](Peer& p) { p.reset(); }, "open close:the connection was lost", {}},
                    PeerCase{"WriteThenClose",
                             [](Peer& p) {
                               p.write({104, 105});
                             },
                             "open data close:null",
                             {104, 105}}),
    [](const auto& info) { return info.param.name; });

TEST(Connections, ABurstOfFortyThousandBytesArrivesWholeInReadsOfAtMost16KiB) {
  const Bytes sent = pattern(40000);
  LoopbackServer server([&](Peer& p) { p.write(sent); });
  Host host;
  auto events = channel();
  host.conns->connect("127.0.0.1", server.port(), false, events);
  ASSERT_TRUE(events->wait_ended());
  const auto messages = events->messages();
  // 40000 bytes in reads of at most 16384 need three or more: two hold no more than 32768. With
  // open and close that makes five messages.
  ASSERT_GE(messages.size(), 5u);  // open, three reads at least, close
  // Skips the first message (open) and the last (close), which carry no bytes.
  for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
    EXPECT_EQ(messages[i].json["event"], "data");
    EXPECT_LE(messages[i].data->size(), 16384u);
  }
  EXPECT_EQ(events->data(), sent);
}

TEST(Connections, EachReadIsDatedByItsArrivalOnTheMonotonicClock) {
  using Ms = std::chrono::duration<double, std::milli>;
  const Bytes sent = pattern(40000);
  LoopbackServer server([&](Peer& p) {
    p.write(Bytes(sent.begin(), sent.begin() + 20000));
    // The pause is 50 ms longer than the gap demanded at the end, which leaves room for a first
    // read that is noticed late.
    std::this_thread::sleep_for(300ms);
    p.write(Bytes(sent.begin() + 20000, sent.end()));
  });
  Host host;
  auto events = channel();
  // Taken from the steady clock in milliseconds since its epoch, the same scale as the event's
  // "at", so the values can be compared directly.
  const double before = Ms(std::chrono::steady_clock::now().time_since_epoch()).count();
  host.conns->connect("127.0.0.1", server.port(), false, events);
  ASSERT_TRUE(events->wait_ended());
  const double after = Ms(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::vector<double> at;
  for (const auto& message : events->messages())
    if (message.json["event"] == "data") at.push_back(message.json["at"].get<double>());
  ASSERT_GE(at.size(), 3u);
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  EXPECT_GE(at.front(), before);
  EXPECT_LE(at.back(), after);
  // The two writes came 300 ms apart, and so did the reads that hold them.
  EXPECT_GE(at.back() - at.front(), 250.0);
}

TEST(Connections, SendsThenCloseAreWrittenWholeInOrderAndNothingAfter) {
  // Queued before the link is up: taken once it opens, each connection its own.
  struct Seen {
    std::promise<Bytes> bytes;
  };
  Seen a, b;
  std::atomic<int> n{0};
  LoopbackServer server([&](Peer& p) {
    // The server serves one peer at a time and either connection may be accepted first, so the
    // first byte of the stream, not the order of arrival, tells whose bytes these are.
    Bytes got = p.read_to_end();
    (got.size() > 0 && got[0] == 'a' ? a : b).bytes.set_value(std::move(got));
    ++n;
  });
  Host host;
  auto events_a = channel(), events_b = channel();
  const std::uint32_t id_a = host.conns->connect("127.0.0.1", server.port(), false, events_a);
  const std::uint32_t id_b = host.conns->connect("127.0.0.1", server.port(), false, events_b);
  Bytes expect_a, expect_b;
  for (std::uint8_t i = 0; i < 8; ++i) {
    // The seed differs for each block, so swapped or repeated blocks would show in the comparison.
    // Byte 0 is then overwritten with the connection's letter; send takes its bytes by value, so
    // the same block can be relabelled for the other connection. Eight rounds make 800000 bytes
    // for each link.
    Bytes block = pattern(100000, i);
    block[0] = 'a';
    host.conns->send(id_a, block);
    expect_a.insert(expect_a.end(), block.begin(), block.end());
    block[0] = 'b';
    host.conns->send(id_b, block);
    expect_b.insert(expect_b.end(), block.begin(), block.end());
    // An empty send between blocks must neither end the link nor change the stream.
    host.conns->send(id_a, {});
  }
  host.conns->close(id_a);
  host.conns->close(id_b);
  host.conns->send(id_a, {1, 2, 3});  // behind the Close: dropped unwritten
  host.conns->close(id_a);
  auto got_a = a.bytes.get_future(), got_b = b.bytes.get_future();
  ASSERT_EQ(got_a.wait_for(kTestWait), std::future_status::ready);
  ASSERT_EQ(got_b.wait_for(kTestWait), std::future_status::ready);
  EXPECT_EQ(got_a.get(), expect_a);
  EXPECT_EQ(got_b.get(), expect_b);
  ASSERT_TRUE(events_a->wait_ended());
  EXPECT_EQ(events_a->summary(), "open close:null");
}

TEST(Connections, UnknownAndEndedIdsAreIgnored) {
  LoopbackServer server([](Peer& p) { p.read_to_end(); });
  Host host;
  // No connection exists yet, so id 7 is in no table entry and both calls must do nothing.
  host.conns->send(7, {1});
  host.conns->close(7);
  auto events = channel();
  const std::uint32_t id = host.conns->connect("127.0.0.1", server.port(), false, events);
  ASSERT_TRUE(events->wait_messages(1));
  host.conns->close(id);
  ASSERT_TRUE(events->wait_ended());
  // The link is over by now; neither call may add an event after the close.
  host.conns->send(id, {1});
  host.conns->close(id);
  EXPECT_EQ(events->summary(), "open close:null");
}

TEST(Connections, AConnectThatNeverAnswersEndsAtItsLimit) {
  // The server holds the connection it accepted and its backlog of one is full, so
  // the kernel leaves further connection attempts unanswered.
  std::promise<void> hold, accepted;
  std::shared_future<void> released = hold.get_future().share();
  std::atomic<bool> first{true};
  LoopbackServer silent(
      [&](Peer&) {
        // The handler runs again for the queued connection, and setting the promise a second time
        // would throw on the server thread, so only the first run sets it.
        if (first.exchange(false)) accepted.set_value();
        // The wait has a limit because a failed ASSERT destroys the server, and joins this thread,
        // before the promise that would release it.
        released.wait_for(kTestWait);
      },
      std::nullopt, 0);
  // Shortens only the connect limit; the handshake limit keeps its default.
  Host host({.connect = 300ms});
  auto held = channel(), queued = channel(), events = channel();
  const std::uint32_t held_id = host.conns->connect("127.0.0.1", silent.port(), false, held);
  // Once the first connection is accepted, the server thread is stuck in its handler and accepts
  // nothing more. The next connection then stays in the backlog, yet opens on the client's side
  // because the kernel completes it. The third finds no room.
  ASSERT_EQ(accepted.get_future().wait_for(kTestWait), std::future_status::ready);
  const std::uint32_t queued_id = host.conns->connect("127.0.0.1", silent.port(), false, queued);
  ASSERT_TRUE(queued->wait_messages(1));

  const auto start = std::chrono::steady_clock::now();
  host.conns->connect("127.0.0.1", silent.port(), false, events);
  ASSERT_TRUE(events->wait_ended());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_EQ(events->summary(), "close:the server didn't answer");
  // Releases the handler, so the server thread can finish both waiting connections and the host
  // can close them.
  hold.set_value();
  host.conns->close(held_id);
  host.conns->close(queued_id);
  EXPECT_TRUE(held->wait_ended());
  EXPECT_TRUE(queued->wait_ended());
}

}  // namespace
}  // namespace qm::test
