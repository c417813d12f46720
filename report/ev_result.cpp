/*
 * Cuts texts to the result length limit, renders results as text and raises for error results, and
 * builds the two error message texts.
 */
#include "report/ev_result.h"

#include "platform/db/value_text.h"

namespace rep {

std::string CutRepEvText(std::string text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A UTF-8 character starts at every byte that is not a continuation byte (10xxxxxx).
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // The cut falls at the 256th lead byte, so the kept text ends before it; for example, 300
    // ASCII bytes keep bytes 0 to 254.
    if (++characters > kRepEvMaxText) {
      text.resize(i);
      break;
    }
  }
  return text;
}

TRepEvResult TRepEvResult::Error(std::string message) { return TRepEvResult(ErrorText{CutRepEvText(std::move(message))}); }

TRepEvKind TRepEvResult::Kind() const { return static_cast<TRepEvKind>(value_.index()); }

std::string TRepEvResult::Text() const {
  switch (Kind()) {
    case TRepEvKind::Integer:
      return std::to_string(AsInteger());
    case TRepEvKind::Float:
      return db::FloatText(AsFloat());
    case TRepEvKind::String:
      return AsString();
    case TRepEvKind::Boolean:
      return AsBoolean() ? "True" : "False";
    case TRepEvKind::Error:
      break;
  }
  // Only an error result gets past the switch, so its message is raised instead of being returned
  // as text.
  throw ERepEvaluatorError(RepExpressionErrorText(ErrorMessage()));
}

std::string RepExpressionErrorText(std::string_view detail) { return "Error in expression : " + std::string(detail); }

std::string RepUnknownFunctionText(std::string_view name) { return "Unknown function : " + std::string(name); }

}  // namespace rep
