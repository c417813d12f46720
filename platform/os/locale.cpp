/*
 * Builds an engine locale from ICU data and keeps the process's current one. The constructor
 * canonicalizes the name and refuses one ICU lacks data for. It then fills every cache the
 * accessors read: two collators, two 256-entry Windows-1252 case tables, the number separators,
 * the date and time patterns converted by DatePatternWords, and the month and day names. A
 * registry guarded by a mutex keeps one Locale per canonical name for the whole process. An atomic
 * pointer names the current one; ChooseEngineLocale fills it lazily from the environment, falling
 * back to en_US, and SetEngineLocale replaces it.
 */
#include "platform/os/locale.h"

#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/os/code_page.h"
#include "platform/os/locale_date_pattern.h"

namespace os {
namespace {

std::u16string ToU16(const icu::UnicodeString& s) { return std::u16string(s.getBuffer(), s.length()); }
std::string ToUtf8(const icu::UnicodeString& s) { return Utf16ToUtf8(ToU16(s)); }

// "nl_BE.UTF-8@euro" and "nl-BE" both name nl_BE.
std::string BareLocaleName(std::string_view name) {
  // When neither '.' nor '@' occurs, find_first_of gives npos and substr keeps the whole name, so
  // "nl-BE" becomes "nl_BE" only through the loop below.
  std::string bare(name.substr(0, name.find_first_of(".@")));
  for (char& c : bare)
    if (c == '-') c = '_';
  return bare;
}

// ICU falls back to its root data for a locale it does not know; the engine wants to hear of it.
bool IcuHasDataFor(const icu::Locale& locale) {
  int32_t count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  for (int32_t i = 0; i < count; ++i) {
    // A match needs the same language, and the same country unless none was requested: "nl_ZZ"
    // finds nl entries but none with country ZZ, so it is refused.
    if (std::string_view(available[i].getLanguage()) != locale.getLanguage()) continue;
    if (std::string_view(locale.getCountry()).empty() ||
        std::string_view(available[i].getCountry()) == locale.getCountry())
      return true;
  }
  return false;
}

void Check(UErrorCode status, const char* what) {
  // This throws runtime_error, not invalid_argument, so the fallback in ChooseEngineLocale does
  // not catch it.
  if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU cannot create the ") + what);
}

std::u16string PatternOf(icu::DateFormat* format) {
  // Only SimpleDateFormat exposes toPattern, so the generic format returned by ICU has to be cast
  // down first.
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format);
  if (simple == nullptr) throw std::runtime_error("ICU gave no pattern for a date format");
  icu::UnicodeString pattern;
  simple->toPattern(pattern);
  return ToU16(pattern);
}

std::string WithoutAbbreviationDot(std::string name) {
  // Only one trailing dot is removed, so "Mar." becomes "Mar" and a name without a dot is
  // unchanged.
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

template <size_t N>
void CopyNames(const icu::UnicodeString* names, int32_t count, std::array<std::string, N>& out, int firstIndex,
               bool abbreviated) {
  // The bound keeps ICU's list from writing past the array; slots it does not reach stay empty and
  // read as no name.
  for (int32_t i = 0; i < count && firstIndex + i < static_cast<int>(N); ++i) {
    std::string name = ToUtf8(names[i]);
    out[static_cast<size_t>(firstIndex + i)] = abbreviated ? WithoutAbbreviationDot(name) : name;
  }
}

// Maps each code point through `map` where the result keeps the UTF-16 length.
std::u16string MapCodePoints(std::u16string_view text, UChar32 (*map)(UChar32)) {
  std::u16string out(text);
  int32_t i = 0;
  const int32_t length = static_cast<int32_t>(out.size());
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U16_NEXT(out.data(), i, length, c);
    UChar32 mapped = map(c);
    // If the mapping changes the UTF-16 length, the original is kept so the string never grows or
    // shrinks. U16_NEXT returns a lone surrogate as itself, and that is skipped too.
    if (U16_LENGTH(mapped) != i - start || U_IS_SURROGATE(c)) continue;
    int32_t at = start;
    // Writes the mapped code point over the units it replaces; the length check above makes this
    // in-place write fit exactly.
    U16_APPEND_UNSAFE(out.data(), at, mapped);
  }
  return out;
}

std::array<char, 256> AnsiCaseTable(UChar32 (*map)(UChar32)) {
  std::array<char, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char original = static_cast<char>(b);
    const UChar32 mapped = map(static_cast<UChar32>(Win1252ToCodePoint(static_cast<unsigned char>(b))));
    const char back = CodePointToWin1252(static_cast<char32_t>(mapped));
    // CodePointToWin1252 yields '?' for a code point the code page lacks. Unless the mapping
    // really was '?', the byte keeps its original value, so µ, whose capital is Greek, stays µ.
    table[static_cast<size_t>(b)] = back == '?' && mapped != u'?' ? original : back;
  }
  return table;
}

}  // namespace

// Both collators use the same locale and differ only in strength, so Compare just picks one.
struct Locale::Collators {
  std::unique_ptr<icu::Collator> exact;
  std::unique_ptr<icu::Collator> ignoringCase;
};

Locale::Locale(std::string_view requested) : collators_(std::make_unique<Collators>()) {
  const std::string bare = BareLocaleName(requested);
  icu::Locale locale = icu::Locale::createCanonical(bare.c_str());
  // An empty name, a name ICU cannot parse, and a name without locale data all end here, before
  // anything is cached.
  if (bare.empty() || locale.isBogus() || !IcuHasDataFor(locale))
    throw std::invalid_argument("unknown locale '" + std::string(requested) + "'");
  // Registry::Obtain matches later requests against this canonical name.
  name_ = locale.getName();

  UErrorCode status = U_ZERO_ERROR;
  collators_->exact.reset(icu::Collator::createInstance(locale, status));
  Check(status, "collator");
  // TERTIARY strength makes case count, so "abc" sorts before "ABC".
  collators_->exact->setStrength(icu::Collator::TERTIARY);
  collators_->ignoringCase.reset(collators_->exact->clone());
  if (!collators_->ignoringCase) Check(U_MEMORY_ALLOCATION_ERROR, "collator");
  // SECONDARY strength ignores case but still counts accents, so "école" equals "ÉCOLE" but not
  // "ecole".
  collators_->ignoringCase->setStrength(icu::Collator::SECONDARY);

  upperAnsi_ = AnsiCaseTable(u_toupper);
  lowerAnsi_ = AnsiCaseTable(u_tolower);

  // The same status is reused; it cannot hold a failure here, because Check would already have
  // thrown.
  icu::DecimalFormatSymbols symbols(locale, status);
  Check(status, "number symbols");
  decimalSeparator_ = ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
  thousandSeparator_ = ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));

  std::unique_ptr<icu::DateFormat> shortDate(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  std::unique_ptr<icu::DateFormat> mediumTime(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
  std::unique_ptr<icu::DateFormat> shortTime(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
  // These factories return null instead of setting a status, so a null result is reported as an
  // allocation failure.
  if (!shortDate || !mediumTime || !shortTime) Check(U_MEMORY_ALLOCATION_ERROR, "date formats");
  shortDateFormat_ = DatePatternWords(PatternOf(shortDate.get()));
  // The medium time style is the one with seconds, which is what LongTimeFormat promises.
  longTimeFormat_ = DatePatternWords(PatternOf(mediumTime.get()));
  shortTimeFormat_ = DatePatternWords(PatternOf(shortTime.get()));

  icu::DateFormatSymbols names(locale, status);
  Check(status, "date names");
  using Names = icu::DateFormatSymbols;
  int32_t count = 0;
  const icu::UnicodeString* list = names.getMonths(count, Names::FORMAT, Names::WIDE);
  // Offset 1 puts January at index 1, leaving index 0 empty, as NameAt expects.
  CopyNames(list, count, longMonthNames_, 1, false);
  list = names.getMonths(count, Names::FORMAT, Names::ABBREVIATED);
  CopyNames(list, count, shortMonthNames_, 1, true);
  // Week days come with an unused entry 0 and Sunday at 1.
  list = names.getWeekdays(count, Names::FORMAT, Names::WIDE);
  // Offset 0 copies ICU's unused entry 0 as well, so Sunday lands at 1; NameAt never returns index
  // 0.
  CopyNames(list, count, longDayNames_, 0, false);
  list = names.getWeekdays(count, Names::FORMAT, Names::ABBREVIATED);
  CopyNames(list, count, shortDayNames_, 0, true);
}

Locale::~Locale() = default;

int Locale::Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase) const {
  const icu::Collator& collator = ignoreCase ? *collators_->ignoringCase : *collators_->exact;
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult result = collator.compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                             static_cast<int32_t>(b.size()), status);
  // Collapses ICU's three-way result to -1, 0 or 1.
  return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

int Locale::CompareAnsi(std::string_view a, std::string_view b, bool ignoreCase) const {
  // Converts both sides to UTF-16 so 8-bit and UTF-16 strings collate by the same rules.
  return Compare(Win1252ToUtf16(a), Win1252ToUtf16(b), ignoreCase);
}

std::u16string Locale::Upper(std::u16string_view text) const { return MapCodePoints(text, u_toupper); }
std::u16string Locale::Lower(std::u16string_view text) const { return MapCodePoints(text, u_tolower); }

std::string Locale::UpperAnsi(std::string_view text) const {
  std::string out(text);
  // The unsigned char cast makes bytes from 0x80 up index 128 to 255 instead of going negative.
  for (char& c : out) c = upperAnsi_[static_cast<unsigned char>(c)];
  return out;
}

std::string Locale::LowerAnsi(std::string_view text) const {
  std::string out(text);
  for (char& c : out) c = lowerAnsi_[static_cast<unsigned char>(c)];
  return out;
}

namespace {
// A static empty string, so a reference returned for an out-of-range index stays valid.
const std::string kNoName;
template <size_t N>
const std::string& NameAt(const std::array<std::string, N>& names, int index) {
  return index >= 1 && index < static_cast<int>(N) ? names[static_cast<size_t>(index)] : kNoName;
}
}  // namespace

const std::string& Locale::LongMonthName(int month) const { return NameAt(longMonthNames_, month); }
const std::string& Locale::ShortMonthName(int month) const { return NameAt(shortMonthNames_, month); }
const std::string& Locale::LongDayName(int day) const { return NameAt(longDayNames_, day); }
const std::string& Locale::ShortDayName(int day) const { return NameAt(shortDayNames_, day); }

std::string LocaleNameFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LANG"}) {
    const char* value = std::getenv(variable);
    // An unset or empty LC_ALL falls through to LANG.
    if (value == nullptr || *value == '\0') continue;
    std::string name = BareLocaleName(value);
    // "C" or "POSIX" ends the search rather than consulting LANG, so LC_ALL=C with LANG=nl_BE
    // gives en_US. Nothing here checks that ICU knows the name.
    if (name.empty() || name == "C" || name == "POSIX") break;
    return name;
  }
  return "en_US";
}

namespace {

// Every locale made current stays alive (one per distinct name), so a reference handed out by
// EngineLocale never dangles while another thread switches locales.
struct Registry {
  std::mutex mutex;
  std::vector<std::unique_ptr<Locale>> locales;

  const Locale& Obtain(std::string_view name) {
    const std::string bare = BareLocaleName(name);
    for (const auto& locale : locales)
      if (locale->Name() == bare) return *locale;
    // A constructor that throws leaves the registry unchanged.
    auto made = std::make_unique<Locale>(name);
    for (const auto& locale : locales)
      if (locale->Name() == made->Name()) return *locale;
    locales.push_back(std::move(made));
    return *locales.back();
  }
};

Registry& TheRegistry() {
  // A function-local static is built on first use with thread-safe initialization.
  static Registry registry;
  return registry;
}

}  // namespace

// constinit guarantees the null start before any dynamic initialization, so an early EngineLocale
// call takes the slow path safely.
constinit std::atomic<const Locale*> detail::currentEngineLocale{nullptr};

const Locale& detail::ChooseEngineLocale() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // The check is repeated under the lock because another thread may have chosen or set a locale
  // since the caller's unlocked load.
  if (const Locale* locale = currentEngineLocale.load(std::memory_order_acquire)) return *locale;
  const Locale* chosen;
  try {
    chosen = &registry.Obtain(LocaleNameFromEnvironment());
  } catch (const std::invalid_argument&) {
    chosen = &registry.Obtain("en_US");
  }
  // The release store pairs with the acquire load in EngineLocale, so readers see a fully built
  // Locale.
  currentEngineLocale.store(chosen, std::memory_order_release);
  return *chosen;
}

void SetEngineLocale(std::string_view name) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Obtain throws before the store, so a bad name leaves the current locale in place.
  detail::currentEngineLocale.store(&registry.Obtain(name), std::memory_order_release);
}

}  // namespace os
