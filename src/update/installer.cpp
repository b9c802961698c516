/*
 * Runs an external command on a package and reports how it ended. start_installer spawns the
 * process with its error output tied to a pipe and returns at once. A detached thread then runs
 * watch, which drains the pipe, reaps the process and passes failure_of's verdict to the callback.
 * When start_installer returns a cause, no thread was started and the callback is not called.
 */
#include "update/installer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "lib/os_error.h"
#include "lib/unicode_text.h"

extern char** environ;

namespace qm {
namespace {

// Enough of the installer's error output for its last message.
constexpr std::size_t kKeptOutput = 4096;
constexpr std::size_t kLongestReason = 300;

// Searches backwards, skipping blank lines: "a\nfailed\n\n" gives "failed". Output that is blank
// throughout gives an empty string.
std::string last_line(const std::string& output) {
  std::string_view rest = output;
  while (!rest.empty()) {
    const std::size_t end = rest.find_last_of('\n');
    const std::string_view line = trim_space(end == std::string_view::npos ? rest : rest.substr(end + 1));
    if (!line.empty()) return std::string(line.substr(0, kLongestReason));
    if (end == std::string_view::npos) break;
    rest = rest.substr(0, end);
  }
  return {};
}

std::optional<std::string> failure_of(int status, const std::string& output) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  // The installer's own words come first; text that is empty or not valid UTF-8 gives way to the
  // signal or exit code.
  if (auto said = last_line(output); !said.empty() && valid_utf8(said)) return said;
  if (WIFSIGNALED(status)) return "the installer was stopped by signal " + std::to_string(WTERMSIG(status));
  return "the installer ended with code " + std::to_string(WEXITSTATUS(status));
}

// Reads the installer's error output to its end, then waits for it.
void watch(pid_t pid, int output_fd, const InstallerEnded& ended) {
  std::string output;
  char buffer[1024];
  for (;;) {
    const ssize_t got = read(output_fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
    // Only the tail is needed for last_line: 4000 bytes held plus 1024 read make 5024, so the
    // first 928 go.
    if (output.size() > kKeptOutput) output.erase(0, output.size() - kKeptOutput);
  }
  close(output_fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ended(failure_of(status, output));
}

}  // namespace

std::optional<std::string> start_installer(const std::vector<std::string>& command,
                                           const std::filesystem::path& package, InstallerEnded ended) {
  if (command.empty()) return "no installer is set";
  std::vector<std::string> words = command;
  words.push_back(package.string());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, so nothing may be added to it from here on.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy made on its standard error lacks
  // the flag and stays open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return os_error_text(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this process held the write end, the read in watch would never reach the end of the
  // output.
  close(pipe_fds[1]);
  if (error != 0) {
    close(pipe_fds[0]);
    return os_error_text(error);
  }
  std::thread([pid, fd = pipe_fds[0], ended = std::move(ended)] { watch(pid, fd, ended); }).detach();
  return std::nullopt;
}

}  // namespace qm
