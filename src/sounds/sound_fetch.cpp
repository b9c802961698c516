/*
 * Takes a sound from a web address to a saved file in a fixed run of steps, each of which can end
 * the call with its own error text. The address and the folder's size are checked before any
 * request, and nothing is written until the body has passed the audio check.
 */
#include "sounds/sound_fetch.h"

#include <cstring>

#include "net/http_agent.h"
#include "sounds/sound_address.h"
#include "sounds/sound_save.h"

namespace qm {
namespace fs = std::filesystem;

namespace {

constexpr const char* kTooBig = "the sound is over 50 MB";

// Testing the size first keeps memcmp inside a short body: "WAVE" at offset 8 needs 12 bytes.
bool at(const Bytes& bytes, std::size_t offset, std::string_view text) {
  return bytes.size() >= offset + text.size() && std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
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
  // A folder at exactly the limit passes, so one more sound can carry it past.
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

  // The save gets the path below the MUD folder, such as weather/rain.ogg.
  if (auto failed = save_sound(mud_folder, file.lexically_relative(mud_folder), answer.body))
    return {{}, std::move(*failed)};
  return {std::move(answer.body), std::nullopt};
}

}  // namespace qm
