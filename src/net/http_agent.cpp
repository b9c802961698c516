/*
 * Fetches one HTTPS resource into memory with libcurl, under a time limit and a size cap.
 * HttpAgent::get sets up a handle and blocks in curl_easy_perform, which calls on_header for each
 * header line and on_body for each piece of the body. Both share a Transfer, where they keep what
 * has arrived and why they stopped the transfer. Afterwards get turns that state and curl's own
 * code into one outcome.
 */
#include "net/http_agent.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "lib/tls_policy.h"
#include "net/curl_init.h"

namespace qm::net {
namespace {

// Only `text` is folded to lower case, so `prefix` must already be.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A declared body length from one header line, when the line is "Content-Length".
std::optional<std::uint64_t> content_length(std::string_view line) {
  static constexpr std::string_view kName = "content-length:";
  if (!starts_with_nocase(line, kName)) return std::nullopt;
  std::uint64_t value = 0;
  bool digits = false;
  for (const char c : line.substr(kName.size())) {
    if (c >= '0' && c <= '9') {
      // Below this bound value * 10 + 9 still fits. A longer number answers the maximum, so it
      // counts as huge instead of wrapping to something small.
      if (value > (UINT64_MAX - 9) / 10) return UINT64_MAX;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      digits = true;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      return std::nullopt;
    }
  }
  return digits ? std::optional(value) : std::nullopt;
}

// Lives on get's stack for one transfer and refers to the agent's limits, so both must last until
// curl_easy_perform returns.
struct Transfer {
  const HttpLimits& limits;
  CURL* curl;
  bool head_done = false;
  std::optional<std::uint64_t> declared;
  std::optional<HttpResult::Outcome> stopped;
  HttpResult result;
};

// libcurl hands over one whole line at a time, line end included. Returning anything but the full
// size aborts the transfer; `stopped` is set first so that get can tell this from a network
// failure.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  // A status line starts a new answer, so a length from an interim one must not carry over.
  if (line.starts_with("HTTP/")) t.declared.reset();
  if (const auto length = content_length(line)) t.declared = length;
  // The blank line ends the head; only then are status and length judged.
  if (line != "\r\n" && line != "\n") return n;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200) return n;  // an interim answer; the real one follows
  t.head_done = true;
  t.result.status = status;
  if (status >= 400) {
    t.stopped = HttpResult::Outcome::Failed;
    t.result.error = http_status_text(status);
  } else if (status != 200) {
    t.stopped = HttpResult::Outcome::NotOk;
  } else if (t.declared && t.limits.refuse_declared_over_cap && *t.declared > t.limits.body_cap) {
    t.stopped = HttpResult::Outcome::DeclaredOverCap;
  } else {
    // Reserves no more than the cap plus one byte, whatever the server declares, since the
    // declared length may exceed the cap when refusing is off.
    if (t.declared)
      t.result.body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*t.declared, t.limits.body_cap + 1)));
    return n;
  }
  return 0;  // ends the transfer before any of the body is read
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // The body is within the cap whenever curl calls again, so there is room for at least one byte.
  // With a cap of 10, 8 bytes held and 5 arriving, 3 are taken, and 11 bytes show the cap was
  // passed. A body of exactly 10 is kept.
  const std::size_t room = t.limits.body_cap + 1 - t.result.body.size();
  const std::size_t take = std::min(n, room);
  t.result.body.insert(t.result.body.end(), data, data + take);
  if (t.result.body.size() > t.limits.body_cap) {
    t.stopped = HttpResult::Outcome::OverCap;
    return 0;
  }
  return n;
}

// Stores pointers to `transfer` and `error` in the handle, so both must outlive the transfer, and
// `error` needs CURL_ERROR_SIZE bytes.
void configure(CURL* curl, const HttpsUrl& url, const HttpLimits& limits, Transfer& transfer, char* error) {
  curl_easy_setopt(curl, CURLOPT_CURLU, url.handle());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // A redirect is not followed; its 3xx status ends as NotOk.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.timeout_seconds);
  // Keeps curl from using signals for timeouts, which would disturb other threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_SSL_ENABLE_ALPN, 0L);
  curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                   static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3));
  curl_easy_setopt(curl, CURLOPT_TLS13_CIPHERS, kTls13Suites);
  curl_easy_setopt(curl, CURLOPT_SSL_CIPHER_LIST, kTls12Suites);
  curl_easy_setopt(curl, CURLOPT_SSL_EC_CURVES, kTlsGroups);
  // The first option checks the certificate chain, the second that the certificate names this
  // host.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Debian's libcurl looks only at its built-in bundle; OpenSSL's own users honour this.
  if (const char* ca = std::getenv("SSL_CERT_FILE"); ca && *ca) curl_easy_setopt(curl, CURLOPT_CAINFO, ca);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  // Larger reads than the 16 KiB default: a sound of 50 MB then arrives in fewer, cheaper steps.
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
}

}  // namespace

void init_curl_once() {
  static std::once_flag once;
  // A thread arriving meanwhile waits until the set-up is finished.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpAgent::HttpAgent(HttpLimits limits) : limits_(limits) { init_curl_once(); }

// Each call has its own handle, so no connection or other curl state passes from one request to
// the next.
HttpResult HttpAgent::get(const HttpsUrl& url) const {
  CURL* curl = curl_easy_init();
  if (!curl) return {HttpResult::Outcome::Failed, 0, "the HTTP client could not be created", {}};
  Transfer transfer{limits_, curl};
  // Starts empty, so an empty text afterwards means curl gave no detail and the general text for
  // its code is used.
  char error[CURL_ERROR_SIZE] = "";
  configure(curl, url, limits_, transfer, error);
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_cleanup(curl);

  HttpResult result = std::move(transfer.result);
  // Looked at before `code`, because a callback that stops the transfer makes curl report an error
  // as well.
  if (transfer.stopped) {
    result.outcome = *transfer.stopped;
    if (result.outcome != HttpResult::Outcome::Failed) result.error.clear();
  } else if (code != CURLE_OK || !transfer.head_done) {
    // With the head done, a 200 answer had begun and its body broke off; otherwise no usable
    // answer came.
    result.outcome = transfer.head_done ? HttpResult::Outcome::BodyFailed : HttpResult::Outcome::Failed;
    result.error = *error ? error : curl_easy_strerror(code);
  } else {
    result.outcome = HttpResult::Outcome::Ok;
  }
  // A partial body is dropped, so a caller sees bytes only with Ok.
  if (result.outcome != HttpResult::Outcome::Ok) result.body = {};
  return result;
}

std::string http_status_text(long status) { return "http status: " + std::to_string(status); }

}  // namespace qm::net
