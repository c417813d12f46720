// The code or message of the engine error an action raises (0 or empty when it raises none).
#pragma once

#include <functional>
#include <string>

#include "engine/core/errors.h"

namespace dud::testing {

inline int32_t CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDUDException& e) {
    return e.NativeError();
  }
  return 0;
}

inline std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDUDException& e) {
    return e.what();
  }
  return {};
}

}  // namespace dud::testing
