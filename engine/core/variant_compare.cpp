// Compare of TDUDVariant: NULL codes, the common type of the comparison form, and the order of
// each type (strings by the engine locale's collation).
#include <algorithm>
#include <cmath>

#include "engine/core/common_type.h"
#include "engine/core/errors.h"
#include "engine/core/variant_internals.h"
#include "platform/os/locale.h"

namespace dud {
namespace {

using namespace variant_internals;

// Uses only operator<, so it serves bool, integer and double operands alike and gives -1, 0 or 1.
template <class T>
int Order(T l, T r) {
  return l < r ? -1 : r < l ? 1 : 0;
}

// NaN, which no conversion produces but a damaged record can hold, sorts before every number so
// that the order stays total.
int FloatOrder(double l, double r) {
  // Ordering the not-NaN flags puts NaN first. NaN against 1.0 is Order(false, true), which is -1,
  // and two NaNs give 0.
  if (std::isnan(l) || std::isnan(r)) return Order(!std::isnan(l), !std::isnan(r));
  return Order(l, r);
}

// -1, 0 or 1 for two non-NULL values of the same type.
int CompareSameType(const TDUDVariant& l, const TDUDVariant& r, bool partial, bool caseInsensitive) {
  const os::Locale& locale = os::EngineLocale();
  const TDUDBaseFieldType type = l.DataType();
  if (type == bftChar || type == bftString) {
    std::string_view a = AnsiTextOf(l), b = AnsiTextOf(r);
    // Partial mode cuts both texts to the shorter length, so "ab" against "abc" compares equal.
    if (partial) {
      const size_t n = std::min(a.size(), b.size());
      a = a.substr(0, n);
      b = b.substr(0, n);
    }
    return locale.CompareAnsi(a, b, caseInsensitive);
  }
  if (type == bftWideChar || type == bftWideString) {
    std::u16string a = WideTextOf(l), b = WideTextOf(r);
    if (partial) {
      const size_t n = std::min(a.size(), b.size());
      a.resize(n);
      b.resize(n);
    }
    return locale.Compare(a, b, caseInsensitive);
  }
  // Dates and times compare by their stored day number or millisecond count.
  if (IsIntegerType(type) || type == bftDate || type == bftTime) return Order(IntegerOf(l), IntegerOf(r));
  if (IsFloatType(type) || type == bftCurrency) return FloatOrder(FloatOf(l), FloatOf(r));
  if (type == bftDateTime) {
    const DateTimeStamp a = StampOf(l), b = StampOf(r);
    const int byDay = Order(a.date, b.date);
    return byDay != 0 ? byDay : Order(a.time, b.time);
  }
  if (type == bftLogical) return Order(IntegerOf(l), IntegerOf(r));  // 0 or 1
  RaiseError(30047, BaseTypeName(type));
}

int CodeOf(int order) { return order < 0 ? crLess : order > 0 ? crGreater : crEqual; }

}  // namespace

// NULLs are settled before any type check. With nullsAsCodes the three NULL codes are returned;
// otherwise NULL sorts below every value and two NULLs are equal.
int TDUDVariant::Compare(const TDUDVariant& right, bool nullsAsCodes, bool partial, bool caseInsensitive) const {
  if (IsNull() || right.IsNull()) {
    const int code = IsNull() && right.IsNull() ? crBothNull : IsNull() ? crLeftNull : crRightNull;
    if (nullsAsCodes) return code;
    return code == crBothNull ? crEqual : code == crLeftNull ? crLess : crGreater;
  }
  // Two memos of the same type skip CompareSameType, which has no memo branch, and are converted
  // to the common type just as mixed types are.
  const bool memos = (type_ == bftMemo || type_ == bftWideMemo) && type_ == right.type_;
  if (type_ == right.type_ && !memos) return CodeOf(CompareSameType(*this, right, partial, caseInsensitive));
  const TDUDBaseFieldType common = ComparisonCommonType(type_, right.type_);
  if (common == bftUnknown) RaiseError(30044, BaseTypeName(type_), BaseTypeName(right.type_));
  const TDUDVariant l = ConvertedTo(common);
  const TDUDVariant r = right.ConvertedTo(common);
  // A conversion can yield NULL, as an empty memo does when read as text, and that raises instead
  // of comparing.
  if (l.IsNull() || r.IsNull()) RaiseError(30140);
  return CodeOf(CompareSameType(l, r, partial, caseInsensitive));
}

// Maps Compare's result with NULLs as order onto -1, 0 or 1, so NULL counts as lowest.
int TDUDVariant::CompareOrder(const TDUDVariant& right, bool partial, bool caseInsensitive) const {
  const int code = Compare(right, false, partial, caseInsensitive);
  return code == crLess ? -1 : code == crGreater ? 1 : 0;
}

}  // namespace dud
