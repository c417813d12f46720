// The library's functions that compute from their arguments alone: choice, conversion, text,
// clock and arithmetic functions. Texts are UTF-8; positions and lengths count characters.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/db/value_text.h"
#include "platform/os/code_page.h"
#include "platform/os/locale.h"
#include "report/clock_text.h"
#include "report/function_library.h"
#include "report/number_mask.h"

namespace rep {
namespace {

using TArguments = TRepEvElementFunction::TArguments;

TRepEvResult TooManyArguments() { return TRepEvResult::Error("Too many arguments"); }

bool OneNumber(const TArguments& arguments) { return arguments.size() == 1 && arguments[0].IsNumeric(); }

// A whole number nearest to an integer or float argument (an exact half to even); nothing for a
// value beyond 64 bits.
std::optional<int64_t> RoundedInteger(const TRepEvResult& value) {
  if (value.Kind() == TRepEvKind::Integer) return value.AsInteger();
  const double rounded = std::nearbyint(value.AsFloat());
  if (!(std::fabs(rounded) < 9.2e18)) return std::nullopt;
  return static_cast<int64_t>(rounded);
}

// An integer when it fits 32 bits, else the float of the same value.
TRepEvResult IntegerOrFloat(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    return static_cast<double>(value);
  }
  return static_cast<int32_t>(value);
}

// The byte offset of character `index` (0-based) of UTF-8 `text`, or its size when it is shorter.
std::size_t Utf8Offset(std::string_view text, std::size_t index) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (characters++ == index) return i;
  }
  return text.size();
}

class TRepEvIfFunction : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (arguments.size() != 3 || arguments[0].Kind() != TRepEvKind::Boolean) return WrongArguments("IF");
    return arguments[0].AsBoolean() ? arguments[1] : arguments[2];
  }
};

class TRepEvStrFunction : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (arguments.size() != 1 || arguments[0].Kind() == TRepEvKind::String || arguments[0].IsError()) {
      return TRepEvResult::Error("Conversion error");
    }
    return arguments[0].Text();
  }
};

// A function of one text: the text form of any argument but an error, whose message it passes on.
class TRepEvTextFunction : public TRepEvElementFunction {
 protected:
  explicit TRepEvTextFunction(const char* name) : name_(name) {}
  virtual std::u16string Convert(std::u16string_view text) const = 0;

 private:
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (arguments.size() != 1) return TRepEvResult::Error(std::string("Missing argument for ") + name_);
    if (arguments[0].IsError()) return arguments[0];
    return os::Utf16ToUtf8(Convert(os::Utf8ToUtf16(arguments[0].Text())));
  }
  const char* name_;
};

class TRepEvUpperFunction : public TRepEvTextFunction {
 public:
  TRepEvUpperFunction() : TRepEvTextFunction("UPPER") {}

 private:
  std::u16string Convert(std::u16string_view text) const override { return os::EngineLocale().Upper(text); }
};

class TRepEvLowerFunction : public TRepEvTextFunction {
 public:
  TRepEvLowerFunction() : TRepEvTextFunction("LOWER") {}

 private:
  std::u16string Convert(std::u16string_view text) const override { return os::EngineLocale().Lower(text); }
};

class TRepEvPrettyFunction : public TRepEvTextFunction {
 public:
  TRepEvPrettyFunction() : TRepEvTextFunction("PRETTY") {}

 private:
  // The first character upper case (a surrogate pair counts as one character), the rest lower.
  std::u16string Convert(std::u16string_view text) const override {
    const std::size_t first = !text.empty() && text[0] >= 0xD800 && text[0] < 0xDC00 ? 2 : 1;
    if (text.size() < first) return std::u16string(text);
    const os::Locale& locale = os::EngineLocale();
    return locale.Upper(text.substr(0, first)) + locale.Lower(text.substr(first));
  }
};

class TRepEvTimeFunction : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (!arguments.empty()) return TooManyArguments();
    return ShortTimeText(CurrentDateTimeValue());
  }
};

class TRepEvDateFunction : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (!arguments.empty()) return TooManyArguments();
    return db::DateText(CurrentDateTimeValue());
  }
};

// COPY(X, St, Len): Len characters of X from character St (1-based; anything below 1 counts as 1).
class TRepEvCopyFunction : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (arguments.size() != 3 || arguments[0].Kind() != TRepEvKind::String || !arguments[1].IsNumeric() ||
        !arguments[2].IsNumeric()) {
      return WrongArguments("COPY");
    }
    const std::optional<int64_t> start = RoundedInteger(arguments[1]);
    const std::optional<int64_t> length = RoundedInteger(arguments[2]);
    if (!start || !length) return WrongArguments("COPY");
    if (*length <= 0) return std::string();
    const std::string& text = arguments[0].AsString();
    // Results hold at most 255 characters, so larger positions and lengths end past the text.
    const std::size_t from = static_cast<std::size_t>(std::clamp<int64_t>(*start, 1, 1000) - 1);
    const std::size_t count = static_cast<std::size_t>(std::min<int64_t>(*length, 1000));
    const std::size_t begin = Utf8Offset(text, from);
    const std::size_t end = Utf8Offset(text, from + count);
    return text.substr(begin, end - begin);
  }
};

class TRepEvTrue : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    return arguments.empty() ? TRepEvResult(true) : TooManyArguments();
  }
};

class TRepEvFalse : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    return arguments.empty() ? TRepEvResult(false) : TooManyArguments();
  }
};

// The integer part, cut toward zero; a float beyond 32 bits keeps its whole part as a float.
class TRepEvIntFunction : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (!OneNumber(arguments)) return WrongArguments("INT");
    if (arguments[0].Kind() == TRepEvKind::Integer) return arguments[0];
    const double whole = std::trunc(arguments[0].AsFloat());
    if (std::fabs(whole) < 9.2e18) return IntegerOrFloat(static_cast<int64_t>(whole));
    return whole;
  }
};

class TRepEvFracFunction : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (!OneNumber(arguments)) return WrongArguments("FRAC");
    if (arguments[0].Kind() == TRepEvKind::Integer) return 0.0;
    const double value = arguments[0].AsFloat();
    return value - std::trunc(value);
  }
};

class TRepEvSQRTFunction : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (!OneNumber(arguments) || arguments[0].AsNumber() < 0) {
      return TRepEvResult::Error("Invalid argument to SQRT function");
    }
    return std::sqrt(arguments[0].AsNumber());
  }
};

// The integer quotient, cut toward zero, of two numbers rounded to whole numbers.
class TRepEvDivFunction : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (arguments.size() != 2 || !arguments[0].IsNumeric() || !arguments[1].IsNumeric()) return WrongArguments("DIV");
    const std::optional<int64_t> dividend = RoundedInteger(arguments[0]);
    const std::optional<int64_t> divisor = RoundedInteger(arguments[1]);
    if (!dividend || !divisor) return WrongArguments("DIV");
    if (*divisor == 0) return TRepEvResult::Error("Division by Zero");
    // Both lie within +-9.2e18, so the quotient cannot overflow 64 bits.
    return IntegerOrFloat(*dividend / *divisor);
  }
};

class TRepEvTypeOfFunction : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (arguments.size() != 1) return WrongArguments("TypeOf");
    switch (arguments[0].Kind()) {
      case TRepEvKind::Integer:
        return "INTEGER";
      case TRepEvKind::Float:
        return "FLOAT";
      case TRepEvKind::String:
        return "STRING";
      case TRepEvKind::Boolean:
        return "BOOLEAN";
      case TRepEvKind::Error:
        break;
    }
    return "ERROR";
  }
};

// FORMATNUMERIC(F, N): N formatted with the number pattern F (see number_mask.h).
class TRepEvFormatNumericFunction : public TRepEvElementFunction {
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (arguments.size() != 2 || arguments[0].Kind() != TRepEvKind::String || !arguments[1].IsNumeric() ||
        !std::isfinite(arguments[1].AsNumber())) {
      return TRepEvResult::Error("Invalid format or value specified");
    }
    return FormatNumberMask(arguments[1].AsNumber(), arguments[0].AsString());
  }
};

}  // namespace

void AddScalarFunctions(TRepFunctionLibrary& library) {
  library.Add<TRepEvIfFunction>("IF", "IF(Condition, TrueValue, FalseValue): one of two values", "5BVV");
  library.Add<TRepEvStrFunction>("STR", "STR(Number): a number or boolean as text", "7N");
  library.Add<TRepEvUpperFunction>("UPPER", "UPPER(Text): the text in upper case", "7S");
  library.Add<TRepEvLowerFunction>("LOWER", "LOWER(Text): the text in lower case", "7S");
  library.Add<TRepEvPrettyFunction>("PRETTY", "PRETTY(Text): the first letter upper case, the rest lower case",
                                    "7S");
  library.Add<TRepEvTimeFunction>("TIME", "TIME: the current time", "1");
  library.Add<TRepEvDateFunction>("DATE", "DATE: the current date", "1");
  library.Add<TRepEvCopyFunction>("COPY", "COPY(Text, Start, Length): part of a text", "7SNN");
  library.Add<TRepEvTrue>("TRUE", "TRUE: the boolean true", "5");
  library.Add<TRepEvFalse>("FALSE", "FALSE: the boolean false", "5");
  library.Add<TRepEvIntFunction>("INT", "INT(Number): the integer part", "2N");
  library.Add<TRepEvFracFunction>("FRAC", "FRAC(Number): the fractional part", "2N");
  library.Add<TRepEvSQRTFunction>("SQRT", "SQRT(Number): the square root", "2N");
  library.Add<TRepEvDivFunction>("DIV", "DIV(Dividend, Divisor): the integer quotient", "2NN");
  library.Add<TRepEvTypeOfFunction>("TYPEOF", "TYPEOF(Value): the kind of the value", "6N");
  library.Add<TRepEvFormatNumericFunction>("FORMATNUMERIC", "FORMATNUMERIC(Pattern, Number): a formatted number",
                                           "7SN");
}

}  // namespace rep
