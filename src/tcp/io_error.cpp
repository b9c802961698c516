/*
 * Turns an asio error into the short text shown to the player: common connection failures get
 * fixed wording, other system errors the operating system's text, and the rest goes through the
 * TLS path.
 */
#include "tcp/io_error.h"

#include <openssl/err.h>

#include <asio/error.hpp>
#include <asio/ssl/error.hpp>

#include "lib/os_error.h"

namespace qm {

std::string tls_error_text(const asio::error_code& error) {
  if (error.category() == asio::error::get_ssl_category()) {
    // OpenSSL gives null for a code it has no reason text for; the error's own message is used
    // then.
    if (const char* reason = ERR_reason_error_string(static_cast<unsigned long>(error.value()))) return reason;
  }
  return error.message();
}

std::string describe_io_error(const asio::error_code& error) {
  if (error == asio::error::connection_refused) return "the server refused the connection";
  if (error == asio::error::connection_reset || error == asio::error::connection_aborted ||
      error == asio::error::broken_pipe)
    return "the connection was lost";
  if (error == asio::error::timed_out) return "the connection timed out";
  if (error.category() == asio::system_category()) return os_error_text(error);
  return tls_error_text(error);
}

}  // namespace qm
