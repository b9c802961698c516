#pragma once

// The HTTPS client that the host's downloads share: one fresh libcurl handle per
// download, one time limit for the whole request, no redirects, https only, TLS 1.2
// or 1.3, the system trust store, a cap on the body read into memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/reply.h"

typedef struct Curl_URL CURLU;

namespace qm::net {

// An address parsed once by libcurl; the parts that are checked are the parts that
// are fetched, so no second parser can read the address differently.
class HttpsUrl {
 public:
  // Backslashes, control characters and blanks in the scheme or authority are refused
  // before libcurl sees the text; blanks, non-ASCII bytes and other characters an
  // address may not hold in the path and query are percent-encoded; the fragment is
  // dropped. Nothing when the text is not an "https://" address with a host.
  static std::optional<HttpsUrl> parse(std::string_view text);

  // The host that will be connected to, IPv6 addresses in brackets.
  const std::string& host() const { return host_; }
  // Whether the address names a user or a password.
  bool has_credentials() const { return has_credentials_; }
  // The address as it will be requested.
  std::string text() const;
  CURLU* handle() const { return url_.get(); }

 private:
  struct Free {
    void operator()(CURLU* url) const;
  };
  explicit HttpsUrl(CURLU* url);

  std::unique_ptr<CURLU, Free> url_;
  std::string host_;
  bool has_credentials_ = false;
};

// How one GET ended.
struct HttpResult {
  enum class Outcome {
    Failed,           // no usable answer head: name, connection, TLS, time limit, a 4xx or 5xx
    NotOk,            // an answer head whose status is not 200; its body is not read
    DeclaredOverCap,  // a 200 whose declared length exceeds the cap; its body is not read
    BodyFailed,       // the body broke off
    OverCap,          // more than the cap arrived
    Ok,
  };
  Outcome outcome = Outcome::Failed;
  long status = 0;
  std::string error;  // the client's description, for Failed and BodyFailed
  Bytes body;         // for Ok
};

// What one download may do.
struct HttpLimits {
  long timeout_seconds;  // connecting, TLS, the head and the whole body together
  std::size_t body_cap;  // at most body_cap + 1 bytes are read
  bool refuse_declared_over_cap = true;
};

// One download's client: its own handle, no connection shared with any other.
class HttpAgent {
 public:
  explicit HttpAgent(HttpLimits limits);
  HttpResult get(const HttpsUrl& url) const;

 private:
  HttpLimits limits_;
};

// The text of a 4xx or 5xx answer, which counts as a failed request.
std::string http_status_text(long status);

// The standard reason phrase of an HTTP status, "<unknown status code>" for one without.
std::string_view reason_phrase(long status);

}  // namespace qm::net
