#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qm {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// What one page call is answered with: JSON text, raw bytes, or an error text.
struct Answer {
  enum class Kind { Json, Bytes, Error };
  Kind kind;
  std::string text;  // the JSON text or the error text
  Bytes bytes;
};

// The answer to one page call. Copies share one state and only the first answer
// counts, so a call is answered exactly once; a call dropped unanswered is
// answered with an error, so the page's promise never hangs.
class Reply {
 public:
  using Sink = std::function<void(Answer)>;

  explicit Reply(Sink sink);

  void ok(const Json& value) const;
  void ok_json_text(std::string text) const;
  void ok_bytes(Bytes bytes) const;
  void fail(std::string text) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace qm
