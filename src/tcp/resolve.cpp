/*
 * Resolves a host name with a blocking getaddrinfo call and copies the IPv4 and IPv6 results into
 * asio endpoints. An empty endpoint list comes with an error text.
 */
#include "tcp/resolve.h"

#include <netdb.h>

#include <cerrno>
#include <cstring>

#include "lib/os_error.h"

namespace qm {

Resolved resolve_host(const std::string& host, std::uint16_t port) {
  Resolved result;
  // A name with a NUL in it cannot reach the resolver whole.
  if (host.find('\0') == std::string::npos) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the resolver may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int code = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    // EAI_SYSTEM means the real reason is in errno, so it is read before another call can change
    // it.
    if (code == EAI_SYSTEM) return {{}, os_error_text(errno)};
    if (code != 0) return {{}, gai_strerror(code)};
    for (const addrinfo* a = list; a; a = a->ai_next) {
      if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
      asio::ip::tcp::endpoint endpoint;
      std::memcpy(endpoint.data(), a->ai_addr, a->ai_addrlen);
      endpoint.resize(a->ai_addrlen);
      result.endpoints.push_back(endpoint);
    }
    freeaddrinfo(list);
  }
  if (result.endpoints.empty()) result.error = "could not resolve to any address";
  return result;
}

}  // namespace qm
