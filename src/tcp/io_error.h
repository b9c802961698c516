#pragma once

#include <asio/error_code.hpp>
#include <string>

namespace qm {

// A failed connect, read or write as the player reads it in the close event.
std::string describe_io_error(const asio::error_code& error);

// A TLS layer's error as its own short text (the reason, without the library's name).
std::string tls_error_text(const asio::error_code& error);

}  // namespace qm
