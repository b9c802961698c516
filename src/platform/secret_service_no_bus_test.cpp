// Saved passwords when there is no session bus to reach the Secret Service over.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/secret_service.h"
#include "secrets/credentials.h"

namespace qm {
namespace {

// Far beyond a refused connection; only a hang gets near it.
constexpr auto kHangGuard = std::chrono::seconds(20);

// Runs `job` on a thread of its own and gives its answer, or none when it has not ended in time.
std::optional<std::string> bounded(std::function<std::optional<std::string>()> job) {
  auto done = std::make_shared<std::promise<std::optional<std::string>>>();
  auto answer = done->get_future();
  std::thread([job = std::move(job), done] { done->set_value(job()); }).detach();
  if (answer.wait_for(kHangGuard) != std::future_status::ready) return "no answer in time";
  return answer.get();
}

struct NoBusCase {
  const char* name;
  const char* address;  // nullptr: none at all, so the library would try to start a bus
};

void PrintTo(const NoBusCase& c, std::ostream* out) { *out << c.name; }

class NoBus : public testing::TestWithParam<NoBusCase> {};

TEST_P(NoBus, EveryCommandSaysTheStoreCannotBeReached) {
  if (GetParam().address)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", GetParam().address, 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("DISPLAY");
  platform::SecretServiceStore store("org.quillmere.Test");
  const Credentials credentials(store, "Quillmere Mud Client");
  const std::vector<std::optional<std::string>> answers = {
      bounded([&] { return credentials.set_secret("p/c", "pw"); }),
      bounded([&] { return credentials.get_secret("p/c").error; }),
      bounded([&] { return credentials.delete_secret("p/c"); }),
  };
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->starts_with("Couldn't access platform secure storage: ")) << *answer;
  }
}

INSTANTIATE_TEST_SUITE_P(SecretService, NoBus,
                         testing::Values(NoBusCase{"AddressLeadsNowhere", "unix:path=/nonexistent/qm-bus"},
                                         NoBusCase{"NoAddressNoDisplay", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
