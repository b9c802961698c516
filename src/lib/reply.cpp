/*
 * Routes each form of answer through one shared state, which passes the first to the sink and
 * drops the rest.
 */
#include "lib/reply.h"

#include <atomic>

namespace qm {

inline constexpr const char* kUnanswered = "the command ended without an answer";

struct Reply::State {
  Sink sink;
  std::atomic<bool> done{false};

  void answer(Answer a) {
    // The exchange is atomic, so of two threads answering at once only one reaches the sink.
    if (done.exchange(true)) return;
    sink(std::move(a));
  }

  // Runs when the last copy goes; after an earlier answer it changes nothing.
  ~State() { answer({Answer::Kind::Error, kUnanswered, {}}); }
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Reply::ok(const Json& value) const { ok_json_text(value.dump()); }

void Reply::ok_json_text(std::string text) const { state_->answer({Answer::Kind::Json, std::move(text), {}}); }

void Reply::ok_bytes(Bytes bytes) const { state_->answer({Answer::Kind::Bytes, {}, std::move(bytes)}); }

void Reply::fail(std::string text) const { state_->answer({Answer::Kind::Error, std::move(text), {}}); }

}  // namespace qm
