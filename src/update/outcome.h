#pragma once

#include <string>
#include <utility>
#include <variant>

namespace qm {

// The text the page shows when an update step fails.
struct UpdateError {
  std::string text;
};

// A step's value, or why it failed.
template <class T>
using Outcome = std::variant<T, UpdateError>;

template <class T>
const UpdateError* failure(const Outcome<T>& outcome) {
  return std::get_if<UpdateError>(&outcome);
}

}  // namespace qm
