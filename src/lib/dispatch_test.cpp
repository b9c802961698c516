/*
 * Drives a Dispatcher over the real command table with bodies supplied by each test. The task
 * runner is replaced by one that runs the job on the spot or on a new thread, and answers are
 * collected through a Recorder or a promise. The tests cover name matching, the thread a body runs
 * on, the number of answers, and a task that outlives its dispatcher.
 */
#include "lib/dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "lib/args.h"
#include "lib/commands.h"

namespace qm {
namespace {

// Collects the answers given to its replies. The lock is needed because a task may answer from
// another thread.
struct Recorder {
  std::mutex lock;
  std::vector<Answer> answers;

  Reply reply() {
    // The reply points back to this recorder, which must therefore outlive it.
    return Reply([this](Answer a) {
      std::lock_guard g(lock);
      answers.push_back(std::move(a));
    });
  }
};

TEST(Dispatch, SelectsByExactNameOnly) {
  CommandBodies bodies;
  bodies.app_info = [](const Call& c) { c.reply.ok(true); };
  const Dispatcher dispatcher(host_commands(bodies), [](std::function<void()> job) { job(); });
  Recorder r;
  // Near misses of `app_info`, by one letter or by case, and names outside the 8 to 15 character
  // range, such as `update_download_` with 16.
  for (const char* name : {"app_infox", "App_info", "app_inf", "x", "", "update_download_"})
    EXPECT_FALSE(dispatcher.invoke_handler({name, Json::object(), r.reply(), nullptr})) << name;
  EXPECT_TRUE(dispatcher.invoke_handler({"app_info", Json::object(), r.reply(), nullptr}));
}

TEST(Dispatch, InlineCommandsRunOnTheCallingThreadTasksElsewhere) {
  std::thread::id inline_thread, task_thread;
  std::promise<void> task_done;
  CommandBodies bodies;
  bodies.tcp_send = [&](const Call& c) {
    inline_thread = std::this_thread::get_id();
    c.reply.ok(nullptr);
  };
  bodies.logs_prune = [&](const Call& c) {
    task_thread = std::this_thread::get_id();
    c.reply.ok(0);
    task_done.set_value();
  };
  std::vector<std::thread> threads;
  const Dispatcher dispatcher(host_commands(bodies), [&](std::function<void()> job) { threads.emplace_back(job); });
  Recorder r;
  dispatcher.invoke_handler({"tcp_send", Json::object(), r.reply(), nullptr});
  dispatcher.invoke_handler({"logs_prune", Json::object(), r.reply(), nullptr});
  task_done.get_future().wait();
  // Joining makes the task's write to `task_thread` visible before it is compared below; a thread
  // destroyed unjoined would end the process.
  for (auto& t : threads) t.join();
  EXPECT_EQ(inline_thread, std::this_thread::get_id());
  EXPECT_NE(task_thread, std::this_thread::get_id());
}

TEST(Dispatch, InlineAndTaskCommandsAreTheTablesEight) {
  std::vector<std::string> inline_names;
  for (const Command& c : host_commands({}))
    if (c.runs == Runs::Inline) inline_names.push_back(c.name);
  // The order is that of the table, so moving an inline entry there changes this list too.
  EXPECT_EQ(inline_names, (std::vector<std::string>{"tcp_send", "tcp_close", "secret_get", "secret_set",
                                                    "secret_delete", "app_info", "update_install", "documents_kept"}));
  EXPECT_EQ(host_commands({}).size(), 20u);
}

TEST(Dispatch, EachCallIsAnsweredExactlyOnce) {
  CommandBodies bodies;
  bodies.tcp_close = [](const Call& c) {
    arg_u32(c, "id");
    c.reply.ok(nullptr);
    c.reply.fail("second answer");
  };
  bodies.secret_get = [](const Call&) {};  // forgets to answer
  const Dispatcher dispatcher(host_commands(bodies), [](std::function<void()> job) { job(); });

  const auto answers_of = [&](const char* name, const char* args) {
    Recorder r;
    dispatcher.invoke_handler({name, Json::parse(args), r.reply(), nullptr});
    // The call has been destroyed by now, so the error for a forgotten reply must already have
    // been recorded.
    return r.answers;
  };
  auto twice = answers_of("tcp_close", R"({"id":1})");
  ASSERT_EQ(twice.size(), 1u);
  EXPECT_EQ(twice[0].text, "null");

  // The text "1" is no integer, so arg_u32 throws before the body answers, and the error becomes
  // the only answer.
  auto bad = answers_of("tcp_close", R"({"id":"1"})");
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].kind, Answer::Kind::Error);

  auto forgotten = answers_of("secret_get", "{}");
  ASSERT_EQ(forgotten.size(), 1u);
  EXPECT_EQ(forgotten[0].kind, Answer::Kind::Error);
}

TEST(Dispatch, TaskAnswersEvenWhenThePageIsGone) {
  std::promise<Answer> answered;
  CommandBodies bodies;
  bodies.profiles_load = [](const Call& c) { c.reply.ok(nullptr); };
  std::thread worker;
  {
    // The dispatcher ends with this block while the worker may still be running, so the job must
    // not refer back to it.
    const Dispatcher dispatcher(host_commands(bodies), [&](std::function<void()> job) { worker = std::thread(job); });
    dispatcher.invoke_handler(
        {"profiles_load", Json::object(), Reply([&](Answer a) { answered.set_value(std::move(a)); }), nullptr});
  }
  worker.join();
  EXPECT_EQ(answered.get_future().get().text, "null");
}

}  // namespace
}  // namespace qm
