/*
 * Connects the password commands to Credentials. Each body reads its arguments during the
 * dispatch, then posts a job that calls the store and answers through the captured reply. Bodies
 * and jobs hold `this`, so the object must outlive their use; the thread pool is declared after
 * the credentials and is therefore destroyed, and its thread joined, before them.
 */
#include "secrets/secret_commands.h"

#include <asio/post.hpp>

#include "lib/args.h"
#include "lib/fatal.h"
#include "lib/json_layout.h"
#include "secrets/secret_text.h"

namespace qm {
namespace {

void answer(const Reply& reply, const std::optional<std::string>& error) {
  if (error) return reply.fail(*error);
  reply.ok(nullptr);
}

}  // namespace

SecretCommands::SecretCommands(SecretStore& store, std::string service) : credentials_(store, std::move(service)) {}

// std::function needs a callable that can be copied, so whatever a job captures must be copyable,
// SecretText included.
void SecretCommands::later(std::function<void()> job) {
  asio::post(thread_, [job = std::move(job)] {
    set_thread_name("secrets");
    job();
  });
}

void SecretCommands::add_bodies(CommandBodies& bodies) {
  bodies.secret_get = [this](const Call& call) {
    later([this, account = arg_text(call, "account"), reply = call.reply] {
      PasswordRead read = credentials_.get_secret(account);
      if (read.error) return reply.fail(*read.error);
      // Nothing stored is answered with null, not as an error.
      if (!read.password) return reply.ok(nullptr);
      // Written into room made first, so no copy of the password is left in memory given back.
      const SecretText password(std::move(*read.password));
      std::string text;
      text.reserve(quoted_size_limit(password.text().size()));
      append_quoted(text, password.text());
      reply.ok_json_text(std::move(text));
    });
  };
  bodies.secret_set = [this](const Call& call) {
    // Read ahead of the capture list, whose initializers run in an unspecified order, so when both
    // arguments are wrong the account is the one reported.
    std::string account = arg_text(call, "account");
    later([this, account = std::move(account), password = SecretText(arg_text(call, "password")), reply = call.reply] {
      answer(reply, credentials_.set_secret(account, password.text()));
    });
  };
  bodies.secret_delete = [this](const Call& call) {
    later([this, account = arg_text(call, "account"), reply = call.reply] {
      answer(reply, credentials_.delete_secret(account));
    });
  };
}

}  // namespace qm
