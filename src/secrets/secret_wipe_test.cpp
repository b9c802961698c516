// The program's copies of a password are overwritten with zeros before their memory is given
// back: every block freed while the commands run is looked through for the password.
#include <gtest/gtest.h>
#include <malloc.h>
#include <string.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <new>

#include "secrets/secret_commands.h"

namespace {

std::atomic<bool> watching{false};
std::atomic<int> found{0};
std::string watched;

void look_through(void* block) {
  if (!block || !watching.load()) return;
  if (::memmem(block, ::malloc_usable_size(block), watched.data(), watched.size())) ++found;
}

}  // namespace

void operator delete(void* block) noexcept {
  look_through(block);
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
  look_through(block);
  std::free(block);
}

namespace qm {
namespace {

// Holds what it was given without copying it, as the Secret Service does (its memory is wiped).
struct KeepingStore : SecretStore {
  const std::string* stored = nullptr;
  bool refuse = false;

  StoredSecret lookup(const SecretKey&) override { return {watched, std::nullopt}; }
  std::optional<StoreFailure> store(const SecretKey&, const std::string&, const std::string& bytes) override {
    stored = &bytes;
    if (refuse) return StoreFailure{false, "Cannot create an item in a locked collection"};
    return std::nullopt;
  }
  std::optional<StoreFailure> clear(const SecretKey&) override { return std::nullopt; }
};

TEST(SecretWipe, NoFreedMemoryHoldsThePassword) {
  struct Case {
    const char* what;
    std::string password;
    bool refuse;
  };
  for (const Case& c : {
           Case{"a short password", "Zq8#Lm2!xR4v", false},
           Case{"a long password", std::string("correct horse battery staple ") + std::string(300, 'q'), false},
           Case{"a write that failed", "Zq8#Lm2!xR4v", true},
       }) {
    watched = c.password;
    found = 0;
    KeepingStore store;
    store.refuse = c.refuse;
    // The page's calls and the answers are the test's, kept until the end.
    std::vector<Answer> answers;
    answers.reserve(2);
    std::promise<void> both;
    const auto reply = [&] {
      return Reply([&](Answer a) {
        answers.push_back(std::move(a));
        if (answers.size() == 2) both.set_value();
      });
    };
    const Call set{"secret_set", {{"account", "ann"}, {"password", c.password}}, reply(), nullptr};
    const Call get{"secret_get", {{"account", "ann"}}, reply(), nullptr};
    {
      SecretCommands commands(store, "Quillmere Mud Client");
      CommandBodies bodies;
      commands.add_bodies(bodies);
      watching = true;
      run_body(bodies.secret_set, set);
      run_body(bodies.secret_get, get);
      both.get_future().wait();
    }  // the commands' thread is joined here, with every job it ran given back
    watching = false;
    EXPECT_EQ(found.load(), 0) << c.what;
    ASSERT_EQ(answers.size(), 2u) << c.what;
    EXPECT_EQ(answers[1].text, Json(c.password).dump()) << c.what;
  }
}

}  // namespace
}  // namespace qm
