/*
 * Fills in the two log commands, which check their arguments and then look the folder up.
 * Appending finishes before its body returns, while pruning is handed to the blocking runner and
 * replies from there.
 */
#include "logs/log_commands.h"

#include "lib/args.h"
#include "logs/log_files.h"
#include "logs/log_names.h"

namespace qm {

void add_log_bodies(CommandBodies& bodies, LogsFolder folder, TaskRunner blocking, WallClock now) {
  bodies.log_append = [folder](const Call& call) {
    const std::string file = arg_text(call, "file");
    const std::string text = arg_text(call, "text");
    if (!is_log_file_name(file)) return call.reply.fail(kNotALogName + file);
    const std::filesystem::path dir = folder();
    if (dir.empty()) return call.reply.fail(kUnknownPath);
    if (const auto error = append_to_log(dir, file, text)) return call.reply.fail(*error);
    call.reply.ok(nullptr);
  };
  bodies.logs_prune = [folder, blocking = std::move(blocking), now = std::move(now)](const Call& call) {
    const std::uint32_t days = arg_u32(call, "days");
    if (days == 0) return call.reply.ok(0);
    std::filesystem::path dir = folder();
    if (dir.empty()) return call.reply.fail(kUnknownPath);
    // The job may outlive this call, so it owns copies of the reply and folder; the day is fixed
    // here, before any wait.
    blocking([reply = call.reply, dir = std::move(dir), today = utc_day(now()), days] {
      reply.ok(prune_logs(dir, today, days));
    });
  };
}

}  // namespace qm
