/*
 * Runs the document commands without a page and checks both their answers and the files they
 * leave. Each CommandBodies filled by add_document_bodies stands for one run of the program,
 * because the moved-aside flag and the paths of kept copies live in what its bodies share. A test
 * that needs a second run therefore fills a second CommandBodies over the same folder. The folder
 * comes from a lambda that the bodies call anew for each load or save.
 */
#include "profiles/document_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "profiles/document_store.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The reply writes into a local variable, so the body has to answer before this function returns.
// A body that never answers leaves the error "unanswered", which no test expects.
Answer answer_of(const Body& body, Json args) {
  Answer answer{Answer::Kind::Error, "unanswered", {}};
  run_body(body, {"command", std::move(args), Reply([&](Answer a) { answer = std::move(a); }), nullptr});
  return answer;
}

TEST(DocumentCommands, EachPairKeepsItsOwnFileInTheFolderOfTheMoment) {
  std::string base = (fs::temp_directory_path() / "qm-doc-commands-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer, and base
  // then names the real folder.
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  fs::path folder = fs::path(base) / "first";
  CommandBodies bodies;
  // The lambda holds folder by reference, so the assignment further down redirects these same
  // bodies.
  add_document_bodies(
      bodies, [&] { return folder; }, "/nowhere");

  // The folder "first" does not exist yet: a missing document is null, not an error, and the save
  // after it creates the folder.
  EXPECT_EQ(answer_of(bodies.profiles_load, Json::object()).text, "null");
  EXPECT_EQ(answer_of(bodies.profiles_save, {{"data", {{"version", 1}}}}).text, "null");
  EXPECT_EQ(answer_of(bodies.history_save, {{"data", {{"a/-", {"look"}}}}}).text, "null");
  EXPECT_EQ(Json::parse(answer_of(bodies.profiles_load, Json::object()).text), (Json{{"version", 1}}));
  EXPECT_EQ(Json::parse(answer_of(bodies.history_load, Json::object()).text), (Json{{"a/-", {"look"}}}));
  EXPECT_TRUE(fs::exists(folder / "profiles.json"));
  EXPECT_TRUE(fs::exists(folder / "history.json"));

  // Null here shows that the load looked up the folder again and carried nothing over from the
  // first one.
  folder = fs::path(base) / "second";
  EXPECT_EQ(answer_of(bodies.profiles_load, Json::object()).text, "null");

  const Answer missing = answer_of(bodies.profiles_save, Json::object());
  EXPECT_EQ(missing.kind, Answer::Kind::Error);
  EXPECT_EQ(missing.text, "command command missing required key data");

  // With its two quotes this value takes 67,108,866 bytes, 16 more than kValueLimit, which is the
  // document limit less the 14 bytes of the envelope.
  const Answer large = answer_of(bodies.history_save, {{"data", std::string(kDocumentLimit, 'x')}});
  EXPECT_EQ(large.kind, Answer::Kind::Error);
  EXPECT_EQ(large.text, kTooLarge);
  fs::remove_all(base);
}

// The page's text, as the page router hands it to the command.
Answer answer_of_text(const Body& body, std::string text) {
  // The value travels as raw text beside an empty argument object, so the body meets it before
  // anything has parsed it into a Json.
  Answer answer{Answer::Kind::Error, "unanswered", {}};
  run_body(body, {"command",
                  Json::object(),
                  Reply([&](Answer a) { answer = std::move(a); }),
                  nullptr,
                  {{"data", std::move(text)}}});
  return answer;
}

TEST(DocumentCommands, ADeepValueIsTooLargeBeforeItsIndentingFillsTheMemory) {
  std::string base = (fs::temp_directory_path() / "qm-doc-commands-XXXXXX").string();
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  const fs::path folder(base);
  CommandBodies bodies;
  add_document_bodies(
      bodies, [&] { return folder; }, "/nowhere");
  ASSERT_EQ(answer_of_text(bodies.history_save, R"({"a/-": ["look"]})").text, "null");
  const std::string saved = document_text({{"a/-", {"look"}}});

  // Each level adds two lines indented two spaces per depth, so the laid-out size grows with the
  // square of the depth: 40,000 levels come to about 3.2 GB from 80 kB of input, while 2,000
  // levels come to about 8 MB and fit.
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + "\"look\"" + std::string(depth, ']'); };
  struct Case {
    const char* what;
    std::string text;
  };
  for (const Case& c : {Case{"40,000 deep in 80 kB", nested(40'000)}, Case{"100,000 deep", nested(100'000)},
                        Case{"past the nesting limit", nested(kNestingLimit + 1)}}) {
    const Answer answer = answer_of_text(bodies.history_save, c.text);
    EXPECT_EQ(answer.kind, Answer::Kind::Error) << c.what;
    EXPECT_EQ(answer.text, kTooLarge) << c.what;
  }
  // save_body answers as soon as arg_document_text gives nothing, before any file is opened, so
  // the earlier document keeps its exact bytes and no temporary file appears.
  std::ostringstream on_disk;
  on_disk << std::ifstream(folder / "history.json").rdbuf();
  EXPECT_EQ(on_disk.str(), saved);
  EXPECT_FALSE(fs::exists(folder / "history.json.tmp"));
  // As deep as the indented text still fits is saved.
  EXPECT_EQ(answer_of_text(bodies.history_save, nested(2'000)).text, "null");
  fs::remove_all(base);
}

TEST(DocumentCommands, WithoutAnAppDataFolderEveryCommandAnswersUnknownPath) {
  CommandBodies bodies;
  add_document_bodies(
      bodies, [] { return fs::path(); }, "/nowhere");
  // One argument object serves all four, since the loads ignore it. documents_kept is not in the
  // list because it never asks for the folder.
  for (const Body* body : {&bodies.profiles_load, &bodies.profiles_save, &bodies.history_load, &bodies.history_save}) {
    const Answer answer = answer_of(*body, {{"data", {{"version", 1}}}});
    EXPECT_EQ(answer.kind, Answer::Kind::Error);
    EXPECT_EQ(answer.text, "unknown path");
  }
}

TEST(DocumentCommands, ADamagedStoreDocumentKeepsTheHistoryUntouchedForTheRun) {
  std::string base = (fs::temp_directory_path() / "qm-doc-commands-XXXXXX").string();
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  const fs::path folder(base);
  CommandBodies bodies;
  add_document_bodies(
      bodies, [&] { return folder; }, "/nowhere");
  ASSERT_EQ(answer_of(bodies.history_save, {{"data", {{"a/-", {"look"}}}}}).text, "null");
  const std::string history = document_text({{"a/-", {"look"}}});
  std::ofstream(folder / "profiles.json") << "{ damaged";

  // It is this load that finds the damage, moves the file aside and sets the flag that
  // history_save checks; without it the save below would go through.
  EXPECT_EQ(answer_of(bodies.profiles_load, Json::object()).text, "null");
  EXPECT_EQ(Json::parse(answer_of(bodies.history_load, Json::object()).text), (Json{{"a/-", {"look"}}}));
  // The page starts from defaults and saves them; the user's history stays as it was.
  EXPECT_EQ(answer_of(bodies.profiles_save, {{"data", {{"version", 1}}}}).text, "null");
  // The skipped save still answers null, just as a successful one does, so the page sees no error.
  EXPECT_EQ(answer_of(bodies.history_save, {{"data", Json::object()}}).text, "null");
  std::ostringstream on_disk;
  on_disk << std::ifstream(folder / "history.json").rdbuf();
  EXPECT_EQ(on_disk.str(), history);
  EXPECT_TRUE(fs::exists(folder / "profiles.json.bad"));

  // The next run, whose store document is readable, saves its history again.
  CommandBodies next;
  // These bodies get a flag of their own that starts as false, so history is saved again although
  // profiles.json.bad is still there.
  add_document_bodies(
      next, [&] { return folder; }, "/nowhere");
  EXPECT_EQ(Json::parse(answer_of(next.profiles_load, Json::object()).text), (Json{{"version", 1}}));
  EXPECT_EQ(answer_of(next.history_save, {{"data", Json::object()}}).text, "null");
  EXPECT_EQ(Json::parse(answer_of(next.history_load, Json::object()).text), Json::object());
  fs::remove_all(base);
}

TEST(DocumentCommands, TellWhereTheDamagedDocumentsOfTheRunAreKept) {
  std::string base = (fs::temp_directory_path() / "qm-doc-commands-XXXXXX").string();
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  // The test folder doubles as the home folder, so the paths in the answer begin with "~".
  const fs::path home(base);
  const fs::path folder = home / ".config" / "app";
  fs::create_directories(folder);
  CommandBodies bodies;
  add_document_bodies(
      bodies, [&] { return folder; }, home);
  const auto kept = [&] { return Json::parse(answer_of(bodies.documents_kept, Json::object()).text); };

  // Readable or missing documents keep nothing.
  std::ofstream(folder / "history.json") << document_text({{"a/-", {"look"}}});
  EXPECT_EQ(answer_of(bodies.profiles_load, Json::object()).text, "null");
  EXPECT_EQ(answer_of(bodies.history_load, Json::object()).kind, Answer::Kind::Json);
  EXPECT_EQ(kept(), (Json{{"profiles", nullptr}, {"history", nullptr}}));

  // An array, zero bytes and a text cut short are all no documents. Each round differs from the
  // copy before it, so the older copies move down, yet the answer keeps naming the newest one,
  // which is always name.bad.
  for (const std::string damaged : {std::string("[1,2]"), std::string(1000, '\0'), std::string("{\"data\": {\"ver")}) {
    std::ofstream(folder / "profiles.json") << damaged;
    std::ofstream(folder / "history.json") << damaged;
    EXPECT_EQ(answer_of(bodies.profiles_load, Json::object()).text, "null");
    EXPECT_EQ(answer_of(bodies.history_load, Json::object()).text, "null");
    EXPECT_EQ(kept(),
              (Json{{"profiles", "~/.config/app/profiles.json.bad"}, {"history", "~/.config/app/history.json.bad"}}));
  }
  fs::remove_all(base);
}

}  // namespace
}  // namespace qm
