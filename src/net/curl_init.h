#pragma once

namespace qm::net {

// libcurl's process-wide set-up, done once before the first use of any of its calls.
void init_curl_once();

}  // namespace qm::net
