#pragma once

#include <asio/error_code.hpp>
#include <asio/ssl/context.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// A new client configuration for one game connection, or the TLS layer's reason
// why it cannot be built.
struct TlsClientConfig {
  std::optional<asio::ssl::context> context;
  std::string error;
};
TlsClientConfig tls_client_config();

// Whether `host` may be checked as a DNS name (letters, digits, "-" and "_" in
// dot-separated labels, not ending in a numeric label, which would read as an address).
bool is_dns_name(std::string_view host);

// Makes the handshake check the server's certificate against `host`: an IP address as
// an address, a DNS name as a name that is also sent as the server name indication.
// False when `host` is neither.
bool expect_server_name(SSL* ssl, const std::string& host);

// Why a handshake failed, as the TLS layer says it, with the certificate check's own
// reason when that was the cause.
std::string handshake_error_text(SSL* ssl, const asio::error_code& error);

}  // namespace qm
