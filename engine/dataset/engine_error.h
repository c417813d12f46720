// The error a cursor's record operation ends with: its negative result code and the code's text
// ("Vorkante Engine Error # -4 Error updating record - record was modified by other process").
// Code -8 carries the message of the failure caught while posting instead of a text of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/dataset/database_error.h"

namespace dud {

class EDUDEngineError : public EDatabaseError {
 public:
  EDUDEngineError(int32_t errorCode, std::string errorText);
  int32_t ErrorCode() const { return errorCode_; }
  const std::string& ErrorText() const { return errorText_; }

 private:
  int32_t errorCode_;
  std::string errorText_;
};

// Raises the engine error of a record operation's result code; 0 raises nothing. `caughtMessage`
// is the text of code -8 and ignored for the others.
void RaiseEngineError(int32_t resultCode, std::string_view caughtMessage = {});

}  // namespace dud
