#pragma once

#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// The addresses of a host name in the resolver's order, or the resolver's reason.
struct Resolved {
  std::vector<asio::ip::tcp::endpoint> endpoints;
  std::string error;
};

// Asks the system resolver; blocks, so it runs on the blocking pool.
Resolved resolve_host(const std::string& host, std::uint16_t port);

}  // namespace qm
