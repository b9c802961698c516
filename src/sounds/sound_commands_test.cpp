/*
 * Drives the three command bodies through run_body with JSON arguments and looks at the Answer
 * that comes back. The pool is replaced by a runner that counts each job and runs it at once, so
 * the answer is there when call() returns, and pool_jobs shows whether a refusal came before any
 * job was handed over. Files live in a temporary home folder.
 */
#include "sounds/sound_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "lib/dispatch.h"
#include "net/test_https_server.h"
#include "sounds/test_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class SoundCommandsTest : public ::testing::Test {
 protected:
  SoundCommandsTest() {
    // The lambda reads `documents` through `this` at each lookup, so a test can change the folder
    // after the bodies are set up.
    add_sound_bodies(
        bodies, [this] { return documents; },
        [this](std::function<void()> job) {
          ++pool_jobs;
          job();
        });
  }

  Answer call(const Body& body, Json args) {
    // Starts out as an error with a text of its own, so a body that doesn't reply fails the
    // comparisons. The Reply writes to this local by reference, which works because the runner
    // finishes the job before the body returns.
    Answer answer{Answer::Kind::Error, "unanswered", {}};
    // The fixed command name is why the missing-key errors say sound_command whichever body ran.
    run_body(body, {"sound_command", std::move(args), Reply([&](Answer a) { answer = std::move(a); }), nullptr});
    return answer;
  }

  fs::path mud() const { return documents / "Quillmere" / "sounds" / "Dovetide"; }

  test::TempFolder home;
  // Has to stay below `home`, which its initialiser reads: members are initialised in the order
  // they are declared.
  fs::path documents = home.path() / "Documents";
  CommandBodies bodies;
  int pool_jobs = 0;
};

TEST_F(SoundCommandsTest, ReadAnswersRawBytesAndEmptyForAMissingSound) {
  test::put_file(mud() / "rain.ogg", "OggS rain");
  const Answer found = call(bodies.sound_read, {{"folder", "Dovetide"}, {"name", "rain.ogg"}});
  EXPECT_EQ(found.kind, Answer::Kind::Bytes);
  EXPECT_EQ(std::string(found.bytes.begin(), found.bytes.end()), "OggS rain");
  const Answer missing = call(bodies.sound_read, {{"folder", "Dovetide"}, {"name", "snow.ogg"}});
  EXPECT_EQ(missing.kind, Answer::Kind::Bytes);
  EXPECT_TRUE(missing.bytes.empty());
  // The missing sound is noticed when the file is opened, so it costs a job just as the found one
  // does.
  EXPECT_EQ(pool_jobs, 2);
}

TEST_F(SoundCommandsTest, ListAnswersAJsonArray) {
  test::put_file(mud() / "b.ogg");
  test::put_file(mud() / "A.ogg");
  EXPECT_EQ(call(bodies.sound_list, {{"folder", "Dovetide"}}).text, R"(["A.ogg","b.ogg"])");
  EXPECT_EQ(call(bodies.sound_list, {{"folder", "Elsewhere"}}).text, "[]");
}

TEST_F(SoundCommandsTest, RefusalsAreTheCallsRejections) {
  struct Case {
    const Body* body;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {&bodies.sound_read, {{"folder", "a/b"}, {"name", "x.ogg"}}, "not a valid sound folder: a/b"},
      {&bodies.sound_read, {{"folder", "Dovetide"}, {"name", "../x.ogg"}}, "not a valid sound name: ../x.ogg"},
      {&bodies.sound_list, {{"folder", "aux"}}, "not a valid sound folder: aux"},
      {&bodies.sound_fetch,
       {{"folder", "Dovetide"}, {"name", "x.txt"}, {"url", "https://a/x.txt"}, {"mudHost", "a"}},
       "not a valid sound name: x.txt"},
      {&bodies.sound_fetch,
       {{"folder", "Dovetide"}, {"name", "x.ogg"}, {"url", "http://a/x.ogg"}, {"mudHost", "a"}},
       "sound downloads must use https://"},
      {&bodies.sound_read, {{"folder", "Dovetide"}}, "command sound_command missing required key name"},
      {&bodies.sound_fetch,
       {{"folder", "Dovetide"}, {"name", "x.ogg"}, {"url", "https://a/x.ogg"}},
       "command sound_command missing required key mudHost"},
  };
  for (const auto& c : cases) {
    const Answer answer = call(*c.body, c.args);
    EXPECT_EQ(answer.kind, Answer::Kind::Error) << c.args;
    EXPECT_EQ(answer.text, c.error) << c.args;
  }
  // Nothing had created this folder before, so it also shows that no refusal, early or inside a
  // job, leaves a folder behind.
  EXPECT_FALSE(fs::exists(documents));
}

TEST_F(SoundCommandsTest, WithoutADocumentsFolderEveryCommandSaysUnknownPath) {
  documents.clear();
  EXPECT_EQ(call(bodies.sound_list, {{"folder", "Dovetide"}}).text, "unknown path");
  EXPECT_EQ(call(bodies.sound_read, {{"folder", "Dovetide"}, {"name", "x.ogg"}}).text, "unknown path");
  EXPECT_EQ(call(bodies.sound_fetch,
                 {{"folder", "Dovetide"}, {"name", "x.ogg"}, {"url", "https://a/x.ogg"}, {"mudHost", "a"}})
                .text,
            "unknown path");
  // The root lookup fails before on_pool is reached in all three bodies.
  EXPECT_EQ(pool_jobs, 0);
}

TEST_F(SoundCommandsTest, FetchSavesIntoTheMudFolderAndAnswersTheBytes) {
  test::TestCa ca;
  test::HttpsTestServer server(ca);
  // The server's certificate comes from the test's own CA, so the client must find that CA's file
  // before it connects. The variable holds for the whole process and is removed once the call has
  // returned.
  setenv("SSL_CERT_FILE", ca.cert_file().c_str(), 1);
  server.answer("/s/rain.ogg", {.body = {'O', 'g', 'g', 'S'}});
  const Answer answer = call(bodies.sound_fetch, {{"folder", "Dovetide"},
                                                  {"name", "weather/rain.ogg"},
                                                  {"url", server.url("/s/rain.ogg")},
                                                  {"mudHost", "127.0.0.1"}});
  unsetenv("SSL_CERT_FILE");
  EXPECT_EQ(answer.kind, Answer::Kind::Bytes) << answer.text;
  EXPECT_EQ(std::string(answer.bytes.begin(), answer.bytes.end()), "OggS");
  EXPECT_TRUE(fs::exists(mud() / "weather" / "rain.ogg"));
  EXPECT_EQ(call(bodies.sound_list, {{"folder", "Dovetide"}}).text, R"(["weather/rain.ogg"])");
}

}  // namespace
}  // namespace qm
