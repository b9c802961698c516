/*
 * Builds a TLS 1.2 to 1.3 client context, ties a connection to the server it expects, and puts
 * handshake failures into words. The steps have an order: expect_server_name must run on the SSL
 * object before its handshake, because the certificate is checked during it, and
 * handshake_error_text reads the outcome from that same object afterwards.
 */
#include "tcp/tls_client.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <asio/error.hpp>
#include <asio/ip/address.hpp>
#include <asio/ssl/error.hpp>

#include "lib/tls_policy.h"
#include "tcp/io_error.h"

namespace qm {
namespace {

constexpr std::size_t kMaxNameLength = 253;
constexpr std::size_t kMaxLabelLength = 63;

// Takes the oldest queued error and drops the rest; `fallback` serves when the queue is empty or
// the code has no text.
std::string last_openssl_error(const char* fallback) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  const char* reason = code ? ERR_reason_error_string(code) : nullptr;
  return reason ? reason : fallback;
}

bool is_label_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

TlsClientConfig tls_client_config() {
  // The error queue belongs to the thread, so a stale entry would otherwise be reported as this
  // call's reason.
  ERR_clear_error();
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) return {std::nullopt, last_openssl_error("cannot create the TLS client")};
  const bool ok = SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1 &&
                  SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION) == 1 &&
                  SSL_CTX_set_ciphersuites(ctx, kTls13Suites) == 1 && SSL_CTX_set_cipher_list(ctx, kTls12Suites) == 1 &&
                  SSL_CTX_set1_groups_list(ctx, kTlsGroups) == 1 && SSL_CTX_set_default_verify_paths(ctx) == 1;
  if (!ok) {
    SSL_CTX_free(ctx);
    return {std::nullopt, last_openssl_error("cannot configure the TLS client")};
  }
  // Without SSL_VERIFY_PEER a client's handshake goes on even when the certificate check fails.
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // The context takes ownership of ctx.
  return {asio::ssl::context(ctx), {}};
}

bool is_dns_name(std::string_view host) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty() || host.size() > kMaxNameLength) return false;
  std::string_view last;
  // `start` may equal the size, so an empty last label is seen: "a.." loses one dot, and the
  // second pass finds "" at 2 and refuses it.
  for (std::size_t start = 0; start <= host.size();) {
    const std::size_t end = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > kMaxLabelLength || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!is_label_char(c)) return false;
    last = label;
    start = end + 1;
  }
  // "127.1" ends in the label "1", all digits, so it is refused.
  return last.find_first_not_of("0123456789") != std::string_view::npos;
}

bool expect_server_name(SSL* ssl, const std::string& host) {
  asio::error_code not_ip;
  asio::ip::make_address(host, not_ip);
  // An address gets no server name indication, which carries DNS names only.
  if (!not_ip) return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
  if (!is_dns_name(host)) return false;
  SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  return SSL_set1_host(ssl, host.c_str()) == 1 && SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
}

std::string handshake_error_text(SSL* ssl, const asio::error_code& error) {
  if (error == asio::ssl::error::stream_truncated || error == asio::error::eof) return "tls handshake eof";
  std::string text = tls_error_text(error);
  // The verify result explains the failure only when the certificate check caused it.
  if (error.category() == asio::error::get_ssl_category() &&
      ERR_GET_REASON(static_cast<unsigned long>(error.value())) == SSL_R_CERTIFICATE_VERIFY_FAILED) {
    text += ": ";
    text += X509_verify_cert_error_string(SSL_get_verify_result(ssl));
  }
  return text;
}

}  // namespace qm
