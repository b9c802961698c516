/*
 * Connects the three TCP commands to the connection table: each body reads its arguments from the
 * call, passes them on and replies at once. The reply to connect is the new id; later results
 * arrive on the channel. Each body holds its own shared pointer, which keeps the table alive.
 */
#include "tcp/tcp_commands.h"

#include "lib/args.h"

namespace qm {

void add_tcp_bodies(CommandBodies& bodies, const std::shared_ptr<Connections>& conns) {
  bodies.tcp_connect = [conns](const Call& call) {
    std::string host = arg_text(call, "host");
    const std::uint16_t port = arg_u16(call, "port");
    const bool tls = arg_bool(call, "tls");
    ChannelPtr channel = arg_channel(call, "onEvent");
    call.reply.ok(conns->connect(std::move(host), port, tls, std::move(channel)));
  };
  bodies.tcp_send = [conns](const Call& call) {
    const std::uint32_t id = arg_u32(call, "id");
    conns->send(id, arg_bytes(call, "data"));
    call.reply.ok(nullptr);
  };
  bodies.tcp_close = [conns](const Call& call) {
    conns->close(arg_u32(call, "id"));
    call.reply.ok(nullptr);
  };
}

}  // namespace qm
