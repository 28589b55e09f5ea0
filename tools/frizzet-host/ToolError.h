#pragma once
// The two ways a frizzet-host command fails: bad input (a file, an option or a value the tool or
// the plug-in cannot use; exit status 2) and a failure while working (exit status 1).

#include <stdexcept>
#include <string>

namespace fz::tool {

constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;

struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace fz::tool
