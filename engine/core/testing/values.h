// Short ways to make engine values in tests, and a fixture that runs a test under each of the
// engine locales the till meets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/calendar.h"
#include "engine/core/errors.h"
#include "engine/core/variant.h"
#include "platform/os/locale.h"

namespace dud::testing {

inline TDUDVariant Null(TDUDBaseFieldType type) { return TDUDVariant(type); }

template <class Setter, class T>
TDUDVariant Make(TDUDBaseFieldType type, Setter setter, T value) {
  TDUDVariant v(type);
  (v.*setter)(value);
  return v;
}

inline TDUDVariant Str(std::string_view utf8) { return Make(bftString, &TDUDVariant::SetString, utf8); }
inline TDUDVariant WStr(std::string_view utf8) { return Make(bftWideString, &TDUDVariant::SetString, utf8); }
inline TDUDVariant Memo(std::string_view utf8) { return Make(bftMemo, &TDUDVariant::SetString, utf8); }
inline TDUDVariant Short(int8_t v) { return Make(bftShortInt, &TDUDVariant::SetShortInt, v); }
inline TDUDVariant Small(int16_t v) { return Make(bftSmallInt, &TDUDVariant::SetSmallInt, v); }
inline TDUDVariant Int(int32_t v) { return Make(bftInteger, &TDUDVariant::SetInteger, v); }
inline TDUDVariant Large(int64_t v) { return Make(bftLargeInt, &TDUDVariant::SetLargeInt, v); }
inline TDUDVariant Byte(uint8_t v) { return Make(bftByte, &TDUDVariant::SetByte, v); }
inline TDUDVariant Word(uint16_t v) { return Make(bftWord, &TDUDVariant::SetWord, v); }
inline TDUDVariant Card(uint32_t v) { return Make(bftCardinal, &TDUDVariant::SetCardinal, v); }
inline TDUDVariant Single(float v) { return Make(bftSingle, &TDUDVariant::SetSingle, v); }
inline TDUDVariant Float(double v) { return Make(bftFloat, &TDUDVariant::SetFloat, v); }
inline TDUDVariant Ext(double v) { return Make(bftExtended, &TDUDVariant::SetExtended, v); }
inline TDUDVariant Cur(double v) { return Make(bftCurrency, &TDUDVariant::SetCurrency, v); }
inline TDUDVariant Logical(bool v) { return Make(bftLogical, &TDUDVariant::SetLogical, v); }

inline int32_t Day(int year, int month, int day) { return *DayNumberFromCivil(year, month, day); }
inline int32_t Ms(int hour, int minute, int second) { return ((hour * 60 + minute) * 60 + second) * 1000; }
inline TDUDVariant Date(int year, int month, int day) {
  return Make(bftDate, &TDUDVariant::SetDate, Day(year, month, day));
}
inline TDUDVariant Time(int hour, int minute, int second) {
  return Make(bftTime, &TDUDVariant::SetTime, Ms(hour, minute, second));
}
inline TDUDVariant Stamp(int32_t day, int32_t ms) {
  return Make(bftDateTime, &TDUDVariant::SetDateTime, DateTimeStamp{day, ms});
}

// The native error code of what `action` raises; 0 when it raises nothing.
inline int32_t RaisedCode(const std::function<void()>& action, std::string* message = nullptr) {
  try {
    action();
  } catch (const EDUDException& e) {
    if (message) *message = e.what();
    return e.NativeError();
  }
  return 0;
}

// Runs each test under the till's locale and under English.
class UnderEachLocale : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    saved_ = os::EngineLocale().Name();
    os::SetEngineLocale(GetParam());
  }
  // Later tests find the locale they started with.
  void TearDown() override { os::SetEngineLocale(saved_); }
  bool Dutch() const { return std::string(GetParam()) == "nl_BE"; }
  // The locale's version of a text written with '.' as decimal separator.
  std::string Localized(std::string text) const {
    for (char& c : text)
      if (c == '.' && Dutch()) c = ',';
    return text;
  }

 private:
  std::string saved_;
};

}  // namespace dud::testing
