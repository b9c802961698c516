/*
 * Fetches one https address with a cap on the body's size, and turns each way the request can end
 * into either the bytes or a sentence for the user.
 */
#include "update/download.h"

#include "net/http_agent.h"

namespace qm {

Outcome<Bytes> download_capped(const std::string& address, std::size_t limit) {
  const auto url = net::HttpsUrl::parse(address);
  if (!url) return UpdateError{"couldn't reach the update server (not an https address)"};
  // Only the bytes that arrive count, not the length the server declares.
  const net::HttpAgent agent(
      {.timeout_seconds = kUpdateTimeoutSeconds, .body_cap = limit, .refuse_declared_over_cap = false});
  net::HttpResult result = agent.get(*url);
  using Ended = net::HttpResult::Outcome;
  switch (result.outcome) {
    case Ended::Ok:
      // The body is a member of a local, so without the move it would be copied.
      return std::move(result.body);
    case Ended::NotOk:
      return UpdateError{"the update server answered " + std::to_string(result.status) + " " +
                         std::string(net::reason_phrase(result.status))};
    case Ended::BodyFailed:
      return UpdateError{"the download broke off (" + result.error + ")"};
    case Ended::OverCap:
    case Ended::DeclaredOverCap:
      return UpdateError{"the download was bigger than an update should be"};
    case Ended::Failed:
      break;
  }
  // Reached through Failed, which also covers error statuses such as 404, whose number is then in
  // `result.error`.
  return UpdateError{"couldn't reach the update server (" + result.error + ")"};
}

}  // namespace qm
