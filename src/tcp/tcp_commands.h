#pragma once

#include <memory>

#include "lib/commands.h"
#include "tcp/connections.h"

namespace qm {

// Fills in the bodies of tcp_connect, tcp_send and tcp_close over the one table.
void add_tcp_bodies(CommandBodies& bodies, const std::shared_ptr<Connections>& conns);

}  // namespace qm
