#pragma once

#include <cstddef>
#include <string>

#include "lib/reply.h"
#include "update/outcome.h"

namespace qm {

// The whole request, from connecting to the body's last byte.
inline constexpr long kUpdateTimeoutSeconds = 120;

// GETs `address` over HTTPS and answers its body when the status is 200 and at most `limit`
// bytes arrive; else the text to show.
Outcome<Bytes> download_capped(const std::string& address, std::size_t limit);

}  // namespace qm
