#pragma once

#include <string.h>

#include <string>
#include <utility>

namespace qm {

// A password as the program holds it: its bytes are overwritten with zeros before the memory is
// given back, and so is what a move or a copy leaves behind in the text it came from.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string&& text) : text_(std::move(text)) { wipe(text); }
  SecretText(const SecretText& other) : text_(other.text_) {}
  SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { wipe(other.text_); }
  SecretText& operator=(SecretText other) noexcept {
    wipe(text_);
    text_.swap(other.text_);
    return *this;
  }
  ~SecretText() { wipe(text_); }

  const std::string& text() const { return text_; }

  // Zeros the whole buffer, past the text's end too, then leaves the text empty.
  static void wipe(std::string& text) {
    text.resize(text.capacity());
    ::explicit_bzero(text.data(), text.size());
    text.clear();
  }

 private:
  std::string text_;
};

}  // namespace qm
