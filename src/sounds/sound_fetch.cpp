#include "sounds/sound_fetch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/os_error.h"
#include "net/http_agent.h"
#include "sounds/sound_address.h"

namespace qm {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTooBig = "the sound is over 50 MB";

bool at(const Bytes& bytes, std::size_t offset, std::string_view text) {
  return bytes.size() >= offset + text.size() && std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

std::optional<std::string> write_all(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error_text(errno);
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

// A short name of its own (created exclusively, mode 0600) beside the sound, which the
// listing never shows, moved over the sound in one step; deleted whenever that fails.
std::optional<std::string> save_beside(const fs::path& file, const Bytes& bytes) {
  std::string temp = (file.parent_path() / ".qm-XXXXXX.part").native();
  const int fd = ::mkstemps(temp.data(), 5);
  if (fd < 0) return os_error_text(errno);
  std::optional<std::string> error = write_all(fd, bytes);
  if (::close(fd) != 0 && !error) error = os_error_text(errno);
  if (!error && std::rename(temp.c_str(), file.c_str()) != 0) error = os_error_text(errno);
  if (error) ::unlink(temp.c_str());
  return error;
}

}  // namespace

bool looks_like_audio(const Bytes& b) {
  return at(b, 0, "OggS") || at(b, 0, "ID3") || at(b, 0, "fLaC") || (at(b, 0, "RIFF") && at(b, 8, "WAVE")) ||
         at(b, 4, "ftyp") || (b.size() >= 2 && b[0] == 0xFF && b[1] >= 0xE0);
}

BytesResult fetch_sound(std::string_view address, std::string_view mud_host, const fs::path& file,
                        const fs::path& mud_folder) {
  using Outcome = net::HttpResult::Outcome;
  const SoundAddress checked = check_sound_address(address, mud_host);
  if (!checked.url) return {{}, checked.error};
  if (folder_size(mud_folder) > kMaxSoundFolderBytes)
    return {{}, "this MUD's sound folder is over 1 GB, so nothing more is downloaded"};

  net::HttpResult answer = net::HttpAgent({kSoundTimeoutSeconds, kMaxSoundBytes}).get(*checked.url);
  switch (answer.outcome) {
    case Outcome::Failed:
    case Outcome::BodyFailed:
      return {{}, "download failed (" + answer.error + ")"};
    case Outcome::NotOk:
      return {{},
              "the server answered " + std::to_string(answer.status) + " " +
                  std::string(net::reason_phrase(answer.status))};
    case Outcome::DeclaredOverCap:
    case Outcome::OverCap:
      return {{}, kTooBig};
    case Outcome::Ok:
      break;
  }
  if (!looks_like_audio(answer.body)) return {{}, "what came back isn't an audio file"};

  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) return {{}, os_error_text(error)};
  if (auto failed = save_beside(file, answer.body)) return {{}, std::move(*failed)};
  return {std::move(answer.body), std::nullopt};
}

}  // namespace qm
