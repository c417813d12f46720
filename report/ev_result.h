// The result of evaluating a report expression: an integer, a float, a string, a boolean, or an
// error that carries its message. The evaluator never raises for a bad expression; it hands back
// an error result, and only asking for the text of that result raises.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace rep {

// Raised for an evaluator used before it was prepared and for the text form of an error result.
class ERepEvaluatorError : public std::runtime_error {
 public:
  explicit ERepEvaluatorError(const std::string& message) : std::runtime_error(message) {}
};

// The numbers are the kind bytes of a result.
enum class TRepEvKind : uint8_t { Integer = 0, Float = 1, String = 2, Boolean = 3, Error = 4 };

// Strings and error messages hold at most this many characters (UTF-8 code points); longer texts
// are cut.
inline constexpr std::size_t kRepEvMaxText = 255;

// `text` cut to kRepEvMaxText characters, never inside a character.
std::string CutRepEvText(std::string text);

class TRepEvResult {
 public:
  // Results are built from plain values, so these constructors convert implicitly.
  TRepEvResult() : value_(int32_t{0}) {}
  TRepEvResult(int32_t value) : value_(value) {}
  TRepEvResult(double value) : value_(value) {}
  TRepEvResult(bool value) : value_(value) {}
  TRepEvResult(std::string value) : value_(CutRepEvText(std::move(value))) {}
  TRepEvResult(const char* value) : TRepEvResult(std::string(value)) {}
  // An error result with the message.
  static TRepEvResult Error(std::string message);

  TRepEvKind Kind() const;
  bool IsError() const { return Kind() == TRepEvKind::Error; }
  bool IsNumeric() const { return Kind() == TRepEvKind::Integer || Kind() == TRepEvKind::Float; }

  // The held value; asking for another kind than the result's throws std::bad_variant_access.
  int32_t AsInteger() const { return std::get<int32_t>(value_); }
  double AsFloat() const { return std::get<double>(value_); }
  bool AsBoolean() const { return std::get<bool>(value_); }
  const std::string& AsString() const { return std::get<std::string>(value_); }
  const std::string& ErrorMessage() const { return std::get<ErrorText>(value_).message; }
  // An integer or a float as a double.
  double AsNumber() const { return Kind() == TRepEvKind::Integer ? AsInteger() : AsFloat(); }

  // An integer in decimal, a float in the general format with up to 15 significant digits (the
  // locale's decimal separator), a string as it is, a boolean "True" or "False". Raises
  // ERepEvaluatorError "Error in expression : <message>" for an error result.
  std::string Text() const;

  // Same kind and same value.
  bool operator==(const TRepEvResult& other) const = default;

 private:
  struct ErrorText {
    std::string message;
    bool operator==(const ErrorText&) const = default;
  };
  explicit TRepEvResult(ErrorText error) : value_(std::move(error)) {}

  // Alternatives in the order of the kind bytes.
  std::variant<int32_t, double, std::string, bool, ErrorText> value_;
};

// "Error in expression : %s" with the argument: the message of an error result's text form and of
// a factor that cannot be read.
std::string RepExpressionErrorText(std::string_view detail);
// "Unknown function : %s": a name that is no function, field or environment entry.
std::string RepUnknownFunctionText(std::string_view name);

}  // namespace rep
