/*
 * Gives parse_feed small hand-written feeds and checks the entry it returns or the exact error
 * text. The accepting tests cover the choice of platform, harmless percent escapes and optional
 * notes; the last test is a table of feeds to refuse. Most feeds come from feed_with, which varies
 * the package address or the top-level fields and keeps the rest valid.
 */
#include "update/feed.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// The closing slash matters, since the address is compared as a plain prefix: without it a sibling
// folder such as "quillmere-old/" would pass.
constexpr const char* kBase = "https://updates.example.org/quillmere/";

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A feed whose one platform entry has this address; `extra` goes in at the top level.
std::string feed_with(std::string_view url, std::string_view extra = R"("version": "0.9.22")") {
  // `extra` must be at least one whole member without a trailing comma, because the comma before
  // "platforms" is added here.
  return "{" + std::string(extra) + R"(, "platforms": {"linux-x86_64-deb": {"url": ")" + std::string(url) +
         R"(", "signature": "c2ln"}}})";
}

// The other platform's address lies outside the base, yet the feed is accepted, because only this
// platform's entry is checked. Unknown fields such as "pub_date" are ignored.
TEST(ParseFeed, ReadsTheEntryOfThisPlatform) {
  const auto entry = parse_feed(bytes_of(R"({"version": "0.9.22", "notes": "Faster maps.",
    "platforms": {"windows-x86_64": {"url": "https://elsewhere.example/x.exe", "signature": "d2lu"},
                  "linux-x86_64-deb": {"url": "https://updates.example.org/quillmere/quillmere_0.9.22_amd64.deb",
                                       "signature": "c2ln"}},
    "pub_date": "2026-12-01"})"),
                                kBase);
  // Stops the test on an error, where std::get would throw.
  ASSERT_FALSE(failure(entry));
  const auto& e = std::get<FeedEntry>(entry);
  EXPECT_EQ(e.version, "0.9.22");
  EXPECT_EQ(e.notes, "Faster maps.");
  EXPECT_EQ(e.url, "https://updates.example.org/quillmere/quillmere_0.9.22_amd64.deb");
  EXPECT_EQ(e.signature, "c2ln");
}

TEST(ParseFeed, OtherPercentEscapesStayInTheFolder) {
  // Only the codes 2e and 2f, in either case, are refused, so "%5f" and "%20" pass. "a%2" ends
  // inside an escape: the scan sees the single character "2", which matches none of them.
  for (const char* url : {"https://updates.example.org/quillmere/quillmere%5f0.9.22_amd64.deb",
                          "https://updates.example.org/quillmere/new%20builds/quillmere_0.9.22_amd64.deb",
                          "https://updates.example.org/quillmere/a%2"}) {
    const auto entry = parse_feed(bytes_of(feed_with(url)), kBase);
    ASSERT_FALSE(failure(entry)) << url;
    EXPECT_EQ(std::get<FeedEntry>(entry).url, url);
  }
}

TEST(ParseFeed, NotesOfAnotherTypeAreEmpty) {
  // Each text ends in a comma to join the version that follows; the empty one stands for a feed
  // without notes.
  for (const char* notes : {R"("notes": 5, )", R"("notes": null, )", R"("notes": ["a"], )", ""}) {
    const auto entry = parse_feed(
        bytes_of(feed_with(std::string(kBase) + "p.deb", std::string(notes) + R"("version": "1.0.0")")), kBase);
    ASSERT_FALSE(failure(entry)) << notes;
    EXPECT_EQ(std::get<FeedEntry>(entry).notes, "") << notes;
  }
}

TEST(ParseFeed, RefusesWithTheTextOfTheFirstFault) {
  const std::string good = std::string(kBase) + "quillmere_0.9.22_amd64.deb";
  // The checks run in the order damaged, incomplete, wrong place, so an empty address counts as
  // incomplete although it also lacks the base. "[1, 2]" is sound JSON but no object, so its
  // fields read as absent. The prefix is compared byte by byte, which refuses the upper-case host,
  // and ".." is refused anywhere, even inside the file name "a..deb". ".%2e" holds no literal
  // "..", so only the scan for encoded dots catches it.
  const struct {
    std::string feed;
    const char* error;
  } cases[] = {
      {"not json", "the update information is damaged"},
      {"{\"version\": \"0.9.22\xff\"}", "the update information is damaged"},
      {"", "the update information is damaged"},
      {"[1, 2]", "the update information is incomplete"},
      {feed_with(good, R"("version": 0.922)"), "the update information is incomplete"},
      {feed_with(good, R"("version": "")"), "the update information is incomplete"},
      {feed_with(good, R"("other": 1)"), "the update information is incomplete"},
      {feed_with(""), "the update information is incomplete"},
      {R"({"version": "0.9.22", "platforms": {"linux-x86_64-deb": {"url": "https://updates.example.org/quillmere/a.deb"}}})",
       "the update information is incomplete"},
      {R"({"version": "0.9.22", "platforms": {"windows-x86_64": {"url": "https://updates.example.org/quillmere/a.exe", "signature": "c2ln"}}})",
       "the update information is incomplete"},
      {R"({"version": "0.9.22", "platforms": []})", "the update information is incomplete"},
      {feed_with("https://UPDATES.example.org/quillmere/a.deb"), "the update comes from somewhere it shouldn't"},
      {feed_with("https://elsewhere.example/quillmere/a.deb"), "the update comes from somewhere it shouldn't"},
      {feed_with("https://updates.example.org/quillmere"), "the update comes from somewhere it shouldn't"},
      {feed_with("https://updates.example.org/quillmere/../other/a.deb"),
       "the update comes from somewhere it shouldn't"},
      {feed_with("https://updates.example.org/quillmere/a..deb"), "the update comes from somewhere it shouldn't"},
      {feed_with("https://updates.example.org.evil.example/quillmere/a.deb"),
       "the update comes from somewhere it shouldn't"},
      // Dot segments and slashes that a server would decode before resolving them.
      {feed_with("https://updates.example.org/quillmere/%2e%2e/elsewhere/quillmere_0.9.22_amd64.deb"),
       "the update comes from somewhere it shouldn't"},
      {feed_with("https://updates.example.org/quillmere/%2E%2E/elsewhere/quillmere_0.9.22_amd64.deb"),
       "the update comes from somewhere it shouldn't"},
      {feed_with("https://updates.example.org/quillmere/.%2e/elsewhere/quillmere_0.9.22_amd64.deb"),
       "the update comes from somewhere it shouldn't"},
      {feed_with("https://updates.example.org/quillmere/%2e./elsewhere/quillmere_0.9.22_amd64.deb"),
       "the update comes from somewhere it shouldn't"},
      {feed_with("https://updates.example.org/quillmere/a%2F..%2Fb.deb"),
       "the update comes from somewhere it shouldn't"},
      {feed_with("https://updates.example.org/quillmere/%2e%2E%2fquillmere_0.9.22_amd64.deb"),
       "the update comes from somewhere it shouldn't"},
  };
  for (const auto& c : cases) {
    const auto entry = parse_feed(bytes_of(c.feed), kBase);
    const auto* failed = failure(entry);
    // `failed` is null when the feed was accepted, so the test must stop here before the text is
    // read.
    ASSERT_TRUE(failed) << c.feed;
    EXPECT_EQ(failed->text, c.error) << c.feed;
  }
}

}  // namespace
}  // namespace qm
