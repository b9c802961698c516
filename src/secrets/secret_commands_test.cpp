/*
 * Checks that the commands hand their store calls to one other thread, in order, without holding
 * up the caller. The store blocks at a gate until the test opens it, which makes it visible that
 * calls have returned while no store work is done. Answers collects the replies and fulfils a
 * promise at the expected count, so the test can wait for the jobs to finish.
 */
#include "secrets/secret_commands.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace qm {
namespace {

// A store whose every call waits until the test opens it, noting the order and the thread.
struct GatedStore : SecretStore {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  std::vector<std::string> calls;
  std::thread::id thread;

  void pass(const std::string& what) {
    std::unique_lock hold(lock);
    // The predicate also covers a gate opened before this call arrives, when no further
    // notification would come.
    changed.wait(hold, [&] { return open; });
    // Noted only after the gate, so an empty list means that no call has got through yet.
    calls.push_back(what);
    thread = std::this_thread::get_id();
  }
  void let_through() {
    const std::lock_guard hold(lock);
    open = true;
    changed.notify_all();
  }
  StoredSecret lookup(const SecretKey& key) override {
    pass("lookup " + key.account);
    return {key.account == "known" ? std::optional<std::string>("pw") : std::nullopt, std::nullopt};
  }
  std::optional<StoreFailure> store(const SecretKey& key, const std::string&, const std::string& bytes) override {
    pass("store " + key.account + " " + bytes);
    return std::nullopt;
  }
  std::optional<StoreFailure> clear(const SecretKey& key) override {
    pass("clear " + key.account);
    return std::nullopt;
  }
};

struct Answers {
  std::mutex lock;
  std::vector<std::string> texts;
  std::promise<void> all;
  std::size_t expected;

  explicit Answers(std::size_t n) : expected(n) {}
  Reply reply() {
    return Reply([this](Answer a) {
      const std::lock_guard hold(lock);
      texts.push_back(a.kind == Answer::Kind::Error ? "error: " + a.text : a.text);
      // Equality makes this fire once: a surplus answer takes the count past `expected` and
      // doesn't set the promise again.
      if (texts.size() == expected) all.set_value();
    });
  }
};

TEST(SecretCommands, CallsReturnAtOnceAndRunInOrderOnOneOtherThread) {
  GatedStore store;
  SecretCommands commands(store, "Quillmere Mud Client");
  CommandBodies bodies;
  commands.add_bodies(bodies);
  Answers answers(4);
  const auto call = [&](const Body& body, Json args) {
    run_body(body, {"secret", std::move(args), answers.reply(), nullptr});
  };
  call(bodies.secret_set, {{"account", "known"}, {"password", "pw"}});
  call(bodies.secret_get, {{"account", "known"}});
  call(bodies.secret_delete, {{"account", "known"}});
  call(bodies.secret_get, {{"account", "other"}});
  {
    const std::lock_guard hold(store.lock);
    EXPECT_TRUE(store.calls.empty());  // the store is still closed, yet every call has returned
  }
  store.let_through();
  // Each answer follows its store call, so once the fourth is in, the lists and the thread id are
  // complete and can be read without the locks.
  answers.all.get_future().wait();
  EXPECT_EQ(store.calls, (std::vector<std::string>{"store known pw", "lookup known", "clear known", "lookup other"}));
  // Texts are JSON: a found password is quoted, while a write, a delete and a missing password all
  // give null.
  EXPECT_EQ(answers.texts, (std::vector<std::string>{"null", "\"pw\"", "null", "null"}));
  EXPECT_NE(store.thread, std::this_thread::get_id());
}

TEST(SecretCommands, ArgumentErrorsAreAnsweredInTheDispatch) {
  GatedStore store;
  SecretCommands commands(store, "Quillmere Mud Client");
  CommandBodies bodies;
  commands.add_bodies(bodies);
  Answers answers(2);
  run_body(bodies.secret_set, {"secret_set", {{"account", 7}}, answers.reply(), nullptr});
  run_body(bodies.secret_get, {"secret_get", Json::object(), answers.reply(), nullptr});
  // Read without waiting, with the gate still closed: both errors must be there by the time
  // run_body returns.
  EXPECT_EQ(answers.texts,
            (std::vector<std::string>{
                "error: invalid args `account` for command `secret_set`: invalid value 7, expected a string",
                "error: command secret_get missing required key account"}));
  // Opens the gate so that a job posted after all couldn't block the pool's thread and hang the
  // join when `commands` is destroyed.
  store.let_through();
}

}  // namespace
}  // namespace qm
