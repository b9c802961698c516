#include "profiles/document_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string_view>

#include "lib/os_error.h"
#include "lib/private_file.h"

namespace qm {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One lock per document, so two saves (a timed one and the flush on close) never
// share the temporary file, and a load never moves aside a document a save just wrote.
std::mutex& lock_for(const std::filesystem::path& path) {
  static std::mutex guard;
  static std::map<std::string, std::mutex> locks;
  const std::lock_guard hold(guard);
  return locks[path.lexically_normal().string()];
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The whole file, or errno.
struct FileBytes {
  std::string bytes;
  int error = 0;
};

FileBytes read_all(const std::filesystem::path& path) {
  FileBytes out;
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return {{}, errno};
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n == 0) return out;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {{}, errno};
    out.bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

// The document's value, or nothing when the bytes are no document.
std::optional<Json> parse_document(const std::string& bytes) {
  if (std::string_view(bytes).starts_with(kByteOrderMark)) return std::nullopt;
  Json parsed = Json::parse(bytes, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  const auto data = parsed.find("data");
  if (data == parsed.end()) return std::nullopt;
  return std::move(*data);
}

// The kept copies of damaged documents, newest first: name.bad, name.bad.1, name.bad.2.
std::string kept_copy(const std::filesystem::path& path, int age) {
  return path.string() + kBadSuffix + (age == 0 ? "" : "." + std::to_string(age));
}

// Moves the damaged document to name.bad, the older copies one step down. A document that is
// the same as the newest copy is only removed, so the older copies all stay. Answers errno or 0.
int move_aside(const std::filesystem::path& path, const std::string& bytes) {
  const FileBytes newest = read_all(kept_copy(path, 0));
  if (newest.error == 0 && newest.bytes == bytes) return ::unlink(path.c_str()) == 0 ? 0 : errno;
  for (int age = kKeptCopies - 1; age > 0; --age)
    if (::rename(kept_copy(path, age - 1).c_str(), kept_copy(path, age).c_str()) != 0 && errno != ENOENT) return errno;
  return ::rename(path.c_str(), kept_copy(path, 0).c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::filesystem::path data_file_path(const std::filesystem::path& app_data, const std::string& name) {
  return app_data / name;
}

std::string document_text(const Json& value) {
  // nlohmann's objects are ordered maps of std::string, which compare byte by byte.
  Json envelope = Json::object();
  envelope["data"] = value;
  return envelope.dump(2);
}

Loaded load_document(const std::filesystem::path& path) {
  const std::lock_guard hold(lock_for(path));
  const FileBytes file = read_all(path);
  if (file.error == ENOENT) return {nullptr, std::nullopt};
  if (file.error != 0) return {nullptr, os_error_text(file.error)};
  if (auto value = parse_document(file.bytes)) return {std::move(*value), std::nullopt};
  // The page starts from defaults and saves them: keep the user's copy out of their way.
  if (const int error = move_aside(path, file.bytes)) return {nullptr, os_error_text(error)};
  return {nullptr, std::nullopt, true};
}

std::optional<std::string> save_document(const std::filesystem::path& path, const Json& value) {
  const std::string text = document_text(value);
  if (text.size() > kDocumentLimit) return kTooLarge;
  if (const int failed = make_private_dirs(path.parent_path())) return os_error_text(failed);
  const std::lock_guard hold(lock_for(path));
  if (const int failed = replace_file_privately(path, text)) return os_error_text(failed);
  return std::nullopt;
}

}  // namespace qm
