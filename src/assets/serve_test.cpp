/*
 * Checks address keys, file lookup, content types and policy headers against a small table
 * compressed in memory. TestTable owns the strings and streams its AssetTable points to, and the
 * shared page() instance serves the tests that need a complete page. The last test uses a table
 * without a start page to reach the 404 answer.
 */
#include "assets/serve.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lib/context.h"

namespace qm {
namespace {

constexpr const char* kOrigin = "quillmere://app";

// A small page table built the way the build step builds the real one.
class TestTable {
 public:
  // The map hands out its files in path order, which is the order AssetTable::find needs for its
  // binary search.
  explicit TestTable(std::map<std::string, std::string> files) {
    for (auto& [path, text] : files) {
      std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
      std::size_t size = out.size();
      // size goes in as the room in the buffer and comes back as the number of bytes written,
      // which the resize below then cuts to.
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                            reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
      out.resize(size);
      compressed_.push_back(std::move(out));
      paths_.push_back(path);
    }
    // A second loop, because the entries hold views into paths_. Adding another path could move
    // the strings and leave earlier views pointing at freed memory.
    for (std::size_t i = 0; i < paths_.size(); ++i)
      entries_.push_back({paths_[i], compressed_[i].data(), compressed_[i].size()});
    table_ = {entries_.data(), entries_.size(), hashes_.data(), hashes_.size()};
  }
  const AssetTable& table() const { return table_; }

 private:
  std::vector<std::string> paths_;
  std::vector<std::vector<std::uint8_t>> compressed_;
  std::vector<PageAsset> entries_;
  // These are views of string literals, which last as long as the program, so no storage is needed
  // for them.
  std::vector<std::string_view> hashes_ = {"'sha256-AAA='", "'sha256-BBB='"};
  // Points into the vectors above, so it is filled last. A copy of this object would still point
  // into the original.
  AssetTable table_{};
};

const std::string kHtml = "<!doctype html><html><body>start</body></html>";
// The explicit length of 8 is needed because the text begins with a NUL and would otherwise end up
// empty.
const std::string kWasm = std::string("\0asm\x01\0\0\0", 8);
const std::string kPng = "\x89PNG\r\n\x1a\nrest";

const TestTable& page() {
  // Built on first use and kept for all later tests. "/icon.svg" begins with an HTML doctype, so
  // it gets its SVG type only if the extension is asked before the bytes. "/guide" and "/about"
  // are found only through their folder and ".html" forms.
  static const TestTable t({{"/index.html", kHtml},
                            {"/_app/version.json", R"({"version":"1"})"},
                            {"/_app/immutable/entry.js", "export const a = 1;"},
                            {"/_app/immutable/app.css", "body{}"},
                            {"/favicon.png", kPng},
                            {"/_app/immutable/workers/assets/lua.wasm", kWasm},
                            {"/icon.svg", "<!doctype html><svg/>"},
                            {"/font.woff2", "wOF2rest"},
                            {"/notes.txt", "plain words"},
                            {"/guide/index.html", "<html>guide</html>"},
                            {"/about.html", "<html>about</html>"}});
  return t;
}

std::string body_of(const AssetResponse& r) { return std::string(r.body.begin(), r.body.end()); }

// Gives the first header of that name, and an empty text when there is none, so a missing header
// and an empty one look alike here.
std::string header(const AssetResponse& r, const std::string& name) {
  for (const auto& [k, v] : r.headers)
    if (k == name) return v;
  return "";
}

struct PathCase {
  const char* uri;
  const char* key;
};

TEST(RequestKey, Table) {
  // In "/a#b?c" the "#" comes first, so the key is "/a". The expected text with the replacement
  // character is split in two because "b" is a hexadecimal digit and would be read as part of the
  // "\xBD" escape.
  const std::vector<PathCase> cases = {
      {"quillmere://app/", "/index.html"},
      {"quillmere://app", "/index.html"},
      {"quillmere://app/_app/immutable/entry.js/", "/_app/immutable/entry.js"},
      {"quillmere://app/settings?x=1#top", "/settings"},
      {"quillmere://app/a#b?c", "/a"},
      {"quillmere://app/%5Fapp/version.json", "/_app/version.json"},
      {"quillmere://app/bad%FFbyte",
       "/bad\xEF\xBF\xBD"
       "byte"},
      {"quillmere://app/%zz", "/%zz"},
      {"https://elsewhere.example/index.html", "/index.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(request_key(c.uri, kOrigin), c.key) << c.uri;
}

struct ServeCase {
  const char* uri;
  // Compared as a prefix. It is empty for the wasm file, whose first byte is NUL and would end a C
  // string, so that row does not check the body.
  const char* served;  // body of the entry that must be served
  const char* type;
  // True for HTML and for scripts, the two kinds that get a policy header.
  bool csp;
};

TEST(ServeAsset, ResolvesTypesAndPolicies) {
  // "/settings" is not in the table and must give the start page with status 200. The addresses
  // with a trailing slash, a "%5F" or a query must still reach their own files.
  const std::vector<ServeCase> cases = {
      {"quillmere://app/", "<!doctype html>", "text/html", true},
      {"quillmere://app/settings", "<!doctype html>", "text/html", true},
      {"quillmere://app/_app/immutable/entry.js/", "export const a", "text/javascript", true},
      {"quillmere://app/_app/immutable/app.css", "body{}", "text/css", false},
      {"quillmere://app/%5Fapp/version.json", "{\"version\"", "application/json", false},
      {"quillmere://app/favicon.png?v=2", "\x89PNG", "image/png", false},
      {"quillmere://app/_app/immutable/workers/assets/lua.wasm", "", "application/wasm", false},
      {"quillmere://app/icon.svg", "<!doctype html><svg", "image/svg+xml", false},
      {"quillmere://app/font.woff2", "wOF2", "application/font-woff", false},
      {"quillmere://app/notes.txt", "plain", "text/plain", false},
      {"quillmere://app/guide", "<html>guide", "text/html", true},
      {"quillmere://app/about", "<html>about", "text/html", true},
  };
  for (const auto& c : cases) {
    const AssetResponse r = serve_asset(page().table(), c.uri, kOrigin, page_csp());
    EXPECT_EQ(r.status, 200) << c.uri;
    EXPECT_TRUE(body_of(r).starts_with(c.served)) << c.uri;
    EXPECT_EQ(r.content_type, c.type) << c.uri;
    EXPECT_EQ(!header(r, "Content-Security-Policy").empty(), c.csp) << c.uri;
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), kOrigin) << c.uri;
  }
}

TEST(ServeAsset, HtmlPolicyCarriesTheScriptHashes) {
  const AssetResponse r = serve_asset(page().table(), "quillmere://app/index.html", kOrigin, page_csp());
  // The two hashes of the test table stand at the end of script-src, just before its ";", and the
  // other directives are unchanged.
  EXPECT_EQ(header(r, "Content-Security-Policy"),
            "default-src 'self'; base-uri 'none'; connect-src 'self' ipc: ws: wss:; font-src 'self' data:; "
            "form-action 'none'; frame-src 'none'; img-src 'self' data: blob:; media-src 'self' blob:; "
            "object-src 'none'; script-src 'self' 'wasm-unsafe-eval' 'sha256-AAA=' 'sha256-BBB='; "
            "style-src 'self' 'unsafe-inline'; worker-src 'self' blob:");
}

// A worker's script carries the policy itself (a worker does not inherit the page's), so the Lua
// engine's WebAssembly may compile in it; inline scripts have no place there, so no hashes.
TEST(ServeAsset, ScriptPolicyAllowsWebAssemblyWithoutTheHashes) {
  const AssetResponse r = serve_asset(page().table(), "quillmere://app/_app/immutable/entry.js", kOrigin, page_csp());
  EXPECT_EQ(header(r, "Content-Security-Policy"), page_csp());
  // The ";" right after 'wasm-unsafe-eval' shows that the policy has no hashes of its own, so the
  // equality above also proves that none were added.
  EXPECT_NE(page_csp().find("script-src 'self' 'wasm-unsafe-eval';"), std::string::npos);
}

TEST(ServeAsset, MissingStartPageIsReportedByPath) {
  // With no "/index.html" in the table even the last candidate fails, which is the one way to a
  // 404.
  const TestTable empty(std::map<std::string, std::string>{{"/other.js", "x"}});
  const AssetResponse r = serve_asset(empty.table(), "quillmere://app/nothing", kOrigin, page_csp());
  EXPECT_EQ(r.status, 404);
  // The text names the key asked for, not the last candidate tried.
  EXPECT_EQ(body_of(r), "asset not found: /nothing");
}

}  // namespace
}  // namespace qm
