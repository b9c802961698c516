/*
 * Binds the three update commands to one shared Updater. Check and download run on the blocking
 * runner and reply from there, while install runs on the caller's thread and replies once the
 * installer has ended. Clearing old folders is queued once, when the commands are set up.
 */
#include "update/update_commands.h"

namespace qm {

void add_update_bodies(CommandBodies& bodies, std::shared_ptr<Updater> updater, TaskRunner blocking,
                       std::function<void()> end_application) {
  bodies.update_check = [updater, blocking](const Call& call) {
    // A build without a key makes no request at all.
    if (!updater->enabled()) return call.reply.ok(nullptr);
    blocking([updater, reply = call.reply] {
      const auto checked = updater->check();
      if (const auto* failed = failure(checked)) return reply.fail(failed->text);
      const auto& offer = std::get<std::optional<UpdateOffer>>(checked);
      // The same null answer serves for updates turned off and for nothing newer.
      if (!offer) return reply.ok(nullptr);
      nlohmann::ordered_json answer;
      answer["version"] = offer->version;
      answer["notes"] = offer->notes;
      reply.ok_json_text(answer.dump());
    });
  };
  bodies.update_download = [updater, blocking](const Call& call) {
    blocking([updater, reply = call.reply] {
      if (const auto failed = updater->download()) return reply.fail(*failed);
      reply.ok(nullptr);
    });
  };
  bodies.update_install = [updater, end_application](const Call& call) {
    // Either install returns a cause or this callback runs later, so each call gets one reply.
    const auto not_started = updater->install([reply = call.reply, end_application](std::optional<std::string> failed) {
      if (failed) return reply.fail(*failed);
      reply.ok(nullptr);
      // Comes after the reply, since the process ends here.
      end_application();
    });
    if (not_started) call.reply.fail(*not_started);
  };
  // What earlier runs left behind goes at start-up, off the main thread.
  blocking([updater] { updater->prune(); });
}

}  // namespace qm
