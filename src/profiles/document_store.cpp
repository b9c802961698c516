#include "profiles/document_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string_view>

#include "lib/args.h"
#include "lib/json_layout.h"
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
  // Read into room of the file's size: growing a buffer of megabytes step by step copies it again and again.
  struct stat info;
  if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) out.bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n == 0) return out;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {{}, errno};
    out.bytes.append(chunk, static_cast<std::size_t>(n));
  }
}

// A document in the layout this program writes, whose value only needs checking, not laying
// out again: for a document of megabytes that is most of the load's time.
bool in_own_layout(std::string_view bytes) {
  if (bytes.size() < kEnvelopeHead.size() + kEnvelopeTail.size() || !bytes.starts_with(kEnvelopeHead) ||
      !bytes.ends_with(kEnvelopeTail))
    return false;
  return Json::accept(bytes.substr(kEnvelopeHead.size(), bytes.size() - kEnvelopeHead.size() - kEnvelopeTail.size()));
}

// The document's value as JSON text, or nothing when the bytes are no document; a document in
// this program's layout gives its own bytes, without a copy.
std::optional<std::string> document_value(std::string& bytes) {
  if (std::string_view(bytes).starts_with(kByteOrderMark)) return std::nullopt;
  if (in_own_layout(bytes)) {
    bytes.erase(bytes.size() - kEnvelopeTail.size());
    bytes.erase(0, kEnvelopeHead.size());
    return std::move(bytes);
  }
  auto members = relaid_members(bytes, JsonLayout{});
  if (!members) return std::nullopt;
  for (auto& [key, text] : *members)
    if (key == "data") return std::move(text);
  return std::nullopt;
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

std::string document_text(const Json& value) { return document_text_of(*relaid_json(value.dump(), kDocumentLayout)); }

std::string document_text_of(std::string laid_out_value) {
  // In place: the laid-out text usually has the room, and a fresh copy of megabytes is slow.
  return std::move(laid_out_value.insert(0, kEnvelopeHead).append(kEnvelopeTail));
}

Loaded load_document(const std::filesystem::path& path) {
  const std::lock_guard hold(lock_for(path));
  FileBytes file = read_all(path);
  if (file.error == ENOENT) return {"null", std::nullopt};
  if (file.error != 0) return {"null", os_error_text(file.error)};
  if (auto value = document_value(file.bytes)) return {std::move(*value), std::nullopt};
  // The page starts from defaults and saves them: keep the user's copy out of their way.
  if (const int error = move_aside(path, file.bytes)) return {"null", os_error_text(error)};
  return {"null", std::nullopt, true};
}

std::optional<std::string> save_document(const std::filesystem::path& path, const Json& value) {
  JsonLayout layout = kDocumentLayout;
  layout.limit = kValueLimit;
  auto laid_out = relaid_json(value.dump(), layout);
  if (!laid_out) return kTooLarge;
  return save_document_text(path, std::move(*laid_out));
}

std::optional<std::string> save_document_text(const std::filesystem::path& path, std::string laid_out_value) {
  const std::string text = document_text_of(std::move(laid_out_value));
  if (text.size() > kDocumentLimit) return kTooLarge;
  if (const int failed = make_private_dirs(path.parent_path())) return os_error_text(failed);
  const std::lock_guard hold(lock_for(path));
  if (const int failed = replace_file_privately(path, text)) return os_error_text(failed);
  return std::nullopt;
}

}  // namespace qm
