/*
 * Turns a call's arguments into sound file work and a reply. Arguments are read and the Documents
 * folder is looked up before anything is queued; the listing, reading or downloading then runs as
 * a job on `blocking`. Each job holds its own copies of the reply and the values it needs, because
 * it may run after the body has returned.
 */
#include "sounds/sound_commands.h"

#include <exception>
#include <optional>

#include "lib/args.h"
#include "sounds/sound_fetch.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// Runs `job` on the blocking pool; whatever it throws becomes the call's rejection.
void on_pool(const TaskRunner& blocking, const Reply& reply, std::function<void()> job) {
  // The try block has to be inside the job: on_pool may have returned by the time the job runs, so
  // its caller could not catch anything.
  blocking([reply, job = std::move(job)] {
    try {
      job();
    } catch (const std::exception& error) {
      reply.fail(error.what());
    }
  });
}

void answer_bytes(const Reply& reply, BytesResult result) {
  // Without an error, zero bytes are still a success, which is how sound_read answers for a sound
  // that doesn't exist.
  if (result.error) return reply.fail(std::move(*result.error));
  reply.ok_bytes(std::move(result.bytes));
}

struct SoundPlace {
  fs::path sounds;  // the sounds folder
  fs::path file;    // the sound's file in it
};

// Where a call's folder and name lead; the call is refused with the first error and nothing comes back.
std::optional<SoundPlace> sound_of(const Call& call, const DocumentsFolder& documents, const std::string& folder,
                                   const std::string& name) {
  // The root is settled first, so an unknown Documents folder is reported even when the folder or
  // name is invalid too.
  const PathResult sounds = sounds_dir(documents);
  if (!sounds.error.empty()) {
    call.reply.fail(sounds.error);
    return std::nullopt;
  }
  PathResult file = sound_path(sounds.path, folder, name);
  if (!file.error.empty()) {
    call.reply.fail(file.error);
    return std::nullopt;
  }
  return SoundPlace{sounds.path, std::move(file.path)};
}

}  // namespace

void add_sound_bodies(CommandBodies& bodies, DocumentsFolder documents, TaskRunner blocking) {
  bodies.sound_list = [documents, blocking](const Call& call) {
    const std::string folder = arg_text(call, "folder");
    const PathResult sounds = sounds_dir(documents);
    if (!sounds.error.empty()) return call.reply.fail(sounds.error);
    // The folder name is checked by list_sounds inside the job, whereas the other two commands
    // refuse a bad one before queuing.
    on_pool(blocking, call.reply, [reply = call.reply, sounds = sounds.path, folder] {
      ListResult listed = list_sounds(sounds, folder);
      if (listed.error) return reply.fail(std::move(*listed.error));
      reply.ok(listed.names);
    });
  };
  bodies.sound_read = [documents, blocking](const Call& call) {
    const std::string folder = arg_text(call, "folder");
    const std::string name = arg_text(call, "name");
    const auto sound = sound_of(call, documents, folder, name);
    // sound_of has already sent the rejection, so replying here would answer twice.
    if (!sound) return;
    on_pool(blocking, call.reply,
            [reply = call.reply, path = sound->file] { answer_bytes(reply, read_sound_file(path)); });
  };
  bodies.sound_fetch = [documents, blocking](const Call& call) {
    const std::string folder = arg_text(call, "folder");
    const std::string name = arg_text(call, "name");
    const std::string url = arg_text(call, "url");
    const std::string mud_host = arg_text(call, "mudHost");
    const auto sound = sound_of(call, documents, folder, name);
    if (!sound) return;
    on_pool(blocking, call.reply, [reply = call.reply, url, mud_host, sound = *sound, folder] {
      answer_bytes(reply, fetch_sound(url, mud_host, sound.file, sound.sounds / folder));
    });
  };
}

}  // namespace qm
