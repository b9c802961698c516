#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "lib/event_channel.h"
#include "lib/json_layout.h"
#include "lib/reply.h"

namespace qm {

// Turns the page's reference to one of its channels into the host's end of it.
using ChannelMaker = std::function<ChannelPtr(std::uint32_t page_channel_id)>;

// One command call from the page: its name, its JSON object of named arguments,
// and the reply that must be answered exactly once.
struct Call {
  std::string name;
  Json args;
  Reply reply;
  ChannelMaker channels;
  // Arguments kept as the page's JSON text, not yet checked, instead of read into `args`: a large
  // document is read once, by its command, and never built as a value on its way to the disk.
  JsonMembers texts = {};
};

}  // namespace qm
