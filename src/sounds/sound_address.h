#pragma once

// Which addresses a sound may be downloaded from: https only, no user name, and a host
// that is the MUD's own, one of its subdomains, or a parent domain that is not a bare
// top-level name. The address is parsed once; the parsed form is what gets fetched.

#include <optional>
#include <string>
#include <string_view>

#include "net/http_agent.h"

namespace qm {

struct SoundAddress {
  std::optional<net::HttpsUrl> url;
  std::string error;  // when there is no url
};

SoundAddress check_sound_address(std::string_view address, std::string_view mud_host);

// An IPv6 address (any ":"), or a host whose last label is all digits or begins "0x".
bool is_ip_literal(std::string_view host);

// ASCII lower-cased, every trailing "." removed.
std::string normal_host(std::string_view host);

}  // namespace qm
