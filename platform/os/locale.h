// The engine locale: string collation, case mapping, number separators, date and time formats and
// names, and boolean texts, all from one ICU locale. The engine holds one current locale for the
// whole process; it starts from the environment and the till sets it explicitly.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace os {

class Locale {
 public:
  // `name` is a locale name such as "nl_BE" or "en-US"; an encoding or modifier suffix
  // ("nl_BE.UTF-8@euro") is ignored. Throws std::invalid_argument for a locale ICU has no data for.
  explicit Locale(std::string_view name);
  ~Locale();
  Locale(const Locale&) = delete;
  Locale& operator=(const Locale&) = delete;

  // The canonical name ("nl_BE").
  const std::string& Name() const { return name_; }

  // Collation order of two strings: -1, 0 or 1. Without `ignoreCase` every difference counts, with
  // lower case before upper case; with it, case is ignored but accents still count. 8-bit strings
  // are Windows-1252.
  int Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase) const;
  int CompareAnsi(std::string_view a, std::string_view b, bool ignoreCase) const;

  // Case mapping character by character (the simple one-to-one mapping), so a string keeps its
  // length and fits the fixed-size field it came from. A Windows-1252 character whose mapping the
  // code page cannot hold stays as it is.
  std::u16string Upper(std::u16string_view text) const;
  std::u16string Lower(std::u16string_view text) const;
  std::string UpperAnsi(std::string_view text) const;
  std::string LowerAnsi(std::string_view text) const;

  // Separators of numbers, UTF-8 (each one character).
  const std::string& DecimalSeparator() const { return decimalSeparator_; }
  const std::string& ThousandSeparator() const { return thousandSeparator_; }

  // Date and time formats as the engine's date pattern words (for example "D/MM/YYYY" and
  // "HH24:NN:SS"). The long time format shows seconds, the short one does not.
  const std::string& ShortDateFormat() const { return shortDateFormat_; }
  const std::string& LongTimeFormat() const { return longTimeFormat_; }
  const std::string& ShortTimeFormat() const { return shortTimeFormat_; }

  // Names, UTF-8. Months count from 1 = January, days from 1 = Sunday; a number out of range
  // gives an empty name. Short names carry no abbreviation dot.
  const std::string& LongMonthName(int month) const;
  const std::string& ShortMonthName(int month) const;
  const std::string& LongDayName(int day) const;
  const std::string& ShortDayName(int day) const;

  // "True" or "False".
  const std::string& BooleanText(bool value) const { return value ? trueText_ : falseText_; }

 private:
  struct Collators;

  std::string name_;
  std::unique_ptr<Collators> collators_;
  std::array<char, 256> upperAnsi_{};
  std::array<char, 256> lowerAnsi_{};
  std::string decimalSeparator_;
  std::string thousandSeparator_;
  std::string shortDateFormat_;
  std::string longTimeFormat_;
  std::string shortTimeFormat_;
  std::array<std::string, 13> longMonthNames_;
  std::array<std::string, 13> shortMonthNames_;
  std::array<std::string, 8> longDayNames_;
  std::array<std::string, 8> shortDayNames_;
  std::string trueText_ = "True";
  std::string falseText_ = "False";
};

// The locale name the environment asks for: LC_ALL, else LANG, without encoding and modifier;
// "en_US" when neither is set or the name is "C" or "POSIX".
std::string LocaleNameFromEnvironment();

namespace detail {
// The engine locale once chosen; every text comparison of the engine asks for it.
extern constinit std::atomic<const Locale*> currentEngineLocale;
// Chooses the engine locale the first time it is asked for.
const Locale& ChooseEngineLocale();
}  // namespace detail

// The current engine locale. Until SetEngineLocale is called it is the environment's locale, or
// en_US when ICU does not know that one. The reference stays valid for the life of the process.
inline const Locale& EngineLocale() {
  if (const Locale* locale = detail::currentEngineLocale.load(std::memory_order_acquire)) return *locale;
  return detail::ChooseEngineLocale();
}

// Makes the named locale current for the whole process. Throws std::invalid_argument for a locale
// ICU has no data for and then keeps the current one.
void SetEngineLocale(std::string_view name);

}  // namespace os
