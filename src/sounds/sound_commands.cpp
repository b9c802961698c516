#include "sounds/sound_commands.h"

#include <exception>

#include "lib/args.h"
#include "sounds/sound_fetch.h"

namespace qm {
namespace {

// Runs `job` on the blocking pool; whatever it throws becomes the call's rejection.
void on_pool(const TaskRunner& blocking, const Reply& reply, std::function<void()> job) {
  blocking([reply, job = std::move(job)] {
    try {
      job();
    } catch (const std::exception& error) {
      reply.fail(error.what());
    }
  });
}

void answer_bytes(const Reply& reply, BytesResult result) {
  if (result.error) return reply.fail(std::move(*result.error));
  reply.ok_bytes(std::move(result.bytes));
}

}  // namespace

void add_sound_bodies(CommandBodies& bodies, DocumentsFolder documents, TaskRunner blocking) {
  bodies.sound_list = [documents, blocking](const Call& call) {
    const std::string folder = arg_text(call, "folder");
    const PathResult sounds = sounds_dir(documents);
    if (!sounds.error.empty()) return call.reply.fail(sounds.error);
    on_pool(blocking, call.reply, [reply = call.reply, sounds = sounds.path, folder] {
      ListResult listed = list_sounds(sounds, folder);
      if (listed.error) return reply.fail(std::move(*listed.error));
      reply.ok(listed.names);
    });
  };
  bodies.sound_read = [documents, blocking](const Call& call) {
    const std::string folder = arg_text(call, "folder");
    const std::string name = arg_text(call, "name");
    const PathResult sounds = sounds_dir(documents);
    if (!sounds.error.empty()) return call.reply.fail(sounds.error);
    const PathResult file = sound_path(sounds.path, folder, name);
    if (!file.error.empty()) return call.reply.fail(file.error);
    on_pool(blocking, call.reply,
            [reply = call.reply, path = file.path] { answer_bytes(reply, read_sound_file(path)); });
  };
  bodies.sound_fetch = [documents, blocking](const Call& call) {
    const std::string folder = arg_text(call, "folder");
    const std::string name = arg_text(call, "name");
    const std::string url = arg_text(call, "url");
    const std::string mud_host = arg_text(call, "mudHost");
    const PathResult sounds = sounds_dir(documents);
    if (!sounds.error.empty()) return call.reply.fail(sounds.error);
    const PathResult file = sound_path(sounds.path, folder, name);
    if (!file.error.empty()) return call.reply.fail(file.error);
    on_pool(blocking, call.reply, [reply = call.reply, url, mud_host, path = file.path, mud = sounds.path / folder] {
      answer_bytes(reply, fetch_sound(url, mud_host, path, mud));
    });
  };
}

}  // namespace qm
