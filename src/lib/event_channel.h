#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "lib/reply.h"

namespace qm {

// The host's end of one ordered event channel to the page. Messages are numbered
// in the order they are sent; the page delivers them in that order.
class EventChannel {
 public:
  virtual ~EventChannel() = default;

  // Queues one message; `data`, when given, becomes the message's "data" key as
  // the page's byte array. Returns false when the page is behind: the caller
  // sends nothing more until `ready` has run (on some other thread).
  virtual bool send(Json message, std::optional<Bytes> data, std::function<void()> ready) = 0;

  // After the last message: nothing follows, and the page may forget the channel.
  virtual void end() = 0;
};

using ChannelPtr = std::shared_ptr<EventChannel>;

}  // namespace qm
