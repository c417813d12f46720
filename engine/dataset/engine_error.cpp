/*
 * Builds and raises the engine error for a record operation's result code, with the text from the
 * error table or, for code -8, the caught failure's message.
 */
#include "engine/dataset/engine_error.h"

#include "engine/core/error_table.h"

namespace dud {

EDUDEngineError::EDUDEngineError(int32_t errorCode, std::string errorText)
    : EDatabaseError("Vorkante Engine Error # " + std::to_string(errorCode) + " " + errorText),
      errorCode_(errorCode),
      errorText_(std::move(errorText)) {}

void RaiseEngineError(int32_t resultCode, std::string_view caughtMessage) {
  if (resultCode == 0) return;
  constexpr int32_t kCaughtWhilePosting = -8;
  if (resultCode == kCaughtWhilePosting) throw EDUDEngineError(resultCode, std::string(caughtMessage));
  // A code with no text in the table gets an empty text.
  const char* text = dud::ErrorText(resultCode);
  throw EDUDEngineError(resultCode, text ? text : "");
}

}  // namespace dud
