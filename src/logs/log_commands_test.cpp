/*
 * Drives the two log commands through run_body against a fresh temporary folder, a fixed clock and
 * a job list in place of the blocking pool. Pruning jobs wait in that list until a test runs them,
 * which shows what happens before and after the walk. Replies are compared as the text the caller
 * would receive.
 */
#include "logs/log_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "logs/log_files.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Starts from "unanswered" so that a missing reply shows. The reply writes to a local by
// reference, so this suits only bodies that answer before run_body returns; a queued prune needs
// an answer that outlives its job.
Answer answer_of(const Body& body, Json args) {
  Answer answer{Answer::Kind::Error, "unanswered", {}};
  run_body(body, {"command", std::move(args), Reply([&](Answer a) { answer = std::move(a); }), nullptr});
  return answer;
}

class LogCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = (fs::temp_directory_path() / "qm-log-commands-XXXXXX").string();
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    base_ = base;
    folder_ = logs_dir(base_ / "Documents");
    // The folder is read through `this` on each call, so a test can change folder_ after set-up.
    // The clock stands at 23:00 UTC on 2024-03-31.
    add_log_bodies(
        bodies_, [this] { return folder_; }, [this](std::function<void()> job) { jobs_.push_back(std::move(job)); },
        [] { return sys_days(2024y / 3 / 31) + 23h; });
  }
  void TearDown() override { fs::remove_all(base_); }

  void run_jobs() {
    for (auto& job : jobs_) job();
    jobs_.clear();
  }

  fs::path base_;
  fs::path folder_;
  CommandBodies bodies_;
  std::vector<std::function<void()>> jobs_;
};

TEST_F(LogCommandsTest, AppendWritesTheTextAsReceived) {
  EXPECT_EQ(folder_, base_ / "Documents" / "Quillmere" / "logs");
  EXPECT_EQ(answer_of(bodies_.log_append, {{"file", "game 2024-03-31.txt"}, {"text", "a\r\n"}}).text, "null");
  EXPECT_EQ(answer_of(bodies_.log_append, {{"file", "game 2024-03-31.txt"}, {"text", "b\r\n"}}).text, "null");
  std::ifstream in(folder_ / "game 2024-03-31.txt", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "a\r\nb\r\n");
}

TEST_F(LogCommandsTest, RejectedNamesTouchNothing) {
  // The first name is 197 + 4 = 201 bytes, one past the limit.
  for (const std::string& name : {std::string(197, 'a') + ".txt", std::string(), std::string("a..txt"),
                                  std::string("a/b.txt"), std::string("notes.TXT"), std::string("log.htm"),
                                  std::string("\xC3\xA9t\xC3\xA9.txt"), std::string("../escape.txt")}) {
    const Answer answer = answer_of(bodies_.log_append, {{"file", name}, {"text", "x"}});
    EXPECT_EQ(answer.kind, Answer::Kind::Error) << name;
    EXPECT_EQ(answer.text, "not a valid log file name: " + name);
  }
  // An accepted append would have created this folder, so its absence shows the names were refused
  // before any file work.
  EXPECT_FALSE(fs::exists(base_ / "Documents"));
  EXPECT_FALSE(fs::exists(base_ / "escape.txt"));
}

TEST_F(LogCommandsTest, ArgumentsAreCheckedFirst) {
  // answer_of calls every command "command", hence the word twice.
  EXPECT_EQ(answer_of(bodies_.log_append, {{"file", "a.txt"}}).text, "command command missing required key text");
  EXPECT_EQ(answer_of(bodies_.logs_prune, {{"days", -1}}).kind, Answer::Kind::Error);
  EXPECT_FALSE(fs::exists(base_ / "Documents"));
}

TEST_F(LogCommandsTest, WithoutADocumentsFolderThePathIsUnknown) {
  folder_.clear();
  EXPECT_EQ(answer_of(bodies_.log_append, {{"file", "a.txt"}, {"text", "x"}}).text, "unknown path");
  EXPECT_EQ(answer_of(bodies_.logs_prune, {{"days", 30}}).text, "unknown path");
  // Zero days is answered before the folder is looked up, so the unknown path does not matter.
  const Answer zero = answer_of(bodies_.logs_prune, {{"days", 0}});
  EXPECT_EQ(zero.kind, Answer::Kind::Json);
  EXPECT_EQ(zero.text, "0");
  EXPECT_TRUE(jobs_.empty());
}

TEST_F(LogCommandsTest, PruneWalksOnTheBlockingPoolFromTheUtcDay) {
  fs::create_directories(folder_);
  // Thirty days before 2024-03-31 is 2024-03-01. Only the first name is older; the second lies on
  // the cutoff, the third has no valid month and the fourth lacks the blank before its date.
  for (const char* name : {"x 2024-02-29.txt", "x 2024-03-01.html", "x 2024-13-01.txt", "x2024-01-01.txt"})
    std::ofstream(folder_ / name) << "old";
  fs::create_directories(folder_ / "old 2020-01-01.txt");

  Answer answer{Answer::Kind::Error, "unanswered", {}};
  run_body(bodies_.logs_prune,
           {"logs_prune", {{"days", 30}}, Reply([&](Answer a) { answer = std::move(a); }), nullptr});
  // The job is only queued so far: no reply, and the old file is still there.
  EXPECT_EQ(answer.text, "unanswered");
  EXPECT_TRUE(fs::exists(folder_ / "x 2024-02-29.txt"));
  run_jobs();
  EXPECT_EQ(answer.text, "1");
  EXPECT_FALSE(fs::exists(folder_ / "x 2024-02-29.txt"));
  EXPECT_TRUE(fs::exists(folder_ / "x 2024-03-01.html"));
  EXPECT_TRUE(fs::exists(folder_ / "old 2020-01-01.txt"));
}

}  // namespace
}  // namespace qm
