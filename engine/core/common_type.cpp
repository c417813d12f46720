#include "engine/core/common_type.h"

#include <optional>

namespace dud {
namespace {

constexpr TDUDBaseFieldType CH = bftChar, WC = bftWideChar, ST = bftString, WS = bftWideString, SI = bftShortInt,
                            SM = bftSmallInt, IN = bftInteger, LI = bftLargeInt, BY = bftByte, WO = bftWord,
                            CA = bftCardinal, SG = bftSingle, FL = bftFloat, EX = bftExtended, DA = bftDate,
                            TI = bftTime, DT = bftDateTime, LO = bftLogical, CU = bftCurrency, __ = bftUnknown;

// Rows: left operand, columns: right operand, both in the order
// CHAR WIDECHAR STRING WIDESTRING SHORTINT SMALLINT INTEGER LARGEINT BYTE WORD CARDINAL SINGLE FLOAT
// EXTENDED DATE TIME DATETIME MEMO WIDEMEMO LOGICAL CURRENCY.
constexpr TDUDBaseFieldType kArithmetic[21][21] = {
  /* CHAR       */ {CH, WC, ST, WS, CH, CH, CH, CH, CH, CH, CH, CH, CH, CH, CH, CH, CH, CH, WC, CH, CH},
  /* WIDECHAR   */ {WC, WC, WC, WS, WC, WC, WC, WC, WC, WC, WC, WC, WC, WC, WC, WC, WC, WC, WC, WC, WC},
  /* STRING     */ {ST, WC, ST, WS, ST, ST, ST, ST, ST, ST, ST, ST, ST, ST, ST, ST, ST, ST, WS, ST, ST},
  /* WIDESTRING */ {WS, WS, WS, WS, WS, WS, WS, WS, WS, WS, WS, WS, WS, WS, WS, WS, WS, WS, WS, WS, WS},
  /* SHORTINT   */ {CH, WC, ST, WS, SI, SM, IN, LI, SM, WO, CA, SG, FL, EX, DA, TI, DT, __, __, SI, CU},
  /* SMALLINT   */ {CH, WC, ST, WS, SM, SM, IN, LI, SM, WO, CA, SG, FL, EX, DA, TI, DT, __, __, SM, CU},
  /* INTEGER    */ {CH, WC, ST, WS, IN, IN, IN, LI, IN, IN, LI, SG, FL, EX, DA, TI, DT, __, __, IN, CU},
  /* LARGEINT   */ {CH, WC, ST, WS, LI, LI, LI, LI, LI, LI, LI, SG, FL, EX, DA, TI, DT, __, __, LI, CU},
  /* BYTE       */ {CH, WC, ST, WS, SM, SM, IN, LI, BY, WO, CA, SG, FL, EX, DA, TI, DT, __, __, BY, CU},
  /* WORD       */ {CH, WC, ST, WS, IN, IN, IN, LI, WO, WO, CA, SG, FL, EX, DA, TI, DT, __, __, WO, CU},
  /* CARDINAL   */ {CH, WC, ST, WS, LI, LI, LI, LI, CA, CA, CA, SG, FL, EX, DA, TI, DT, __, __, CA, CU},
  /* SINGLE     */ {CH, WC, ST, WS, SG, SG, SG, SG, SG, SG, SG, SG, FL, EX, DA, TI, DT, __, __, SG, CU},
  /* FLOAT      */ {CH, WC, ST, WS, FL, FL, FL, FL, FL, FL, FL, FL, FL, EX, DA, TI, DT, __, __, FL, CU},
  /* EXTENDED   */ {CH, WC, ST, WS, EX, EX, EX, EX, EX, EX, EX, EX, EX, EX, DA, TI, DT, __, __, EX, CU},
  /* DATE       */ {CH, WC, ST, WS, DA, DA, DA, DA, DA, DA, DA, DA, DA, DA, DA, DT, DT, __, __, __, __},
  /* TIME       */ {CH, WC, ST, WS, TI, TI, TI, TI, TI, TI, TI, TI, TI, TI, DT, TI, DT, __, __, __, __},
  /* DATETIME   */ {CH, WC, ST, WS, DT, DT, DT, DT, DT, DT, DT, DT, DT, DT, DT, DT, DT, __, __, __, __},
  /* MEMO       */ {CH, WC, ST, WS, __, __, __, __, __, __, __, __, __, __, __, __, __, CH, WC, __, __},
  /* WIDEMEMO   */ {WC, WC, WS, WS, __, __, __, __, __, __, __, __, __, __, __, __, __, WC, WC, __, __},
  /* LOGICAL    */ {CH, WC, ST, WS, SI, SM, IN, LI, BY, WO, CA, SG, FL, EX, __, __, __, __, __, LO, __},
  /* CURRENCY   */ {CH, WC, ST, WS, CU, CU, CU, CU, CU, CU, CU, CU, CU, CU, __, __, __, __, __, __, CU},
};

// Position of a base type in the table; nothing for BLOB, BYTES, VARBYTES and unknown types.
std::optional<int> TableIndex(TDUDBaseFieldType type) {
  if (type >= bftChar && type <= bftDateTime) return type - bftChar;
  if (type >= bftMemo && type <= bftCurrency) return type - bftMemo + 17;
  return std::nullopt;
}

bool IsDateTimeType(TDUDBaseFieldType type) { return type == bftDate || type == bftTime || type == bftDateTime; }

}  // namespace

TDUDBaseFieldType ArithmeticCommonType(TDUDBaseFieldType left, TDUDBaseFieldType right) {
  const auto l = TableIndex(left), r = TableIndex(right);
  if (!l || !r) return bftUnknown;
  return kArithmetic[*l][*r];
}

TDUDBaseFieldType ComparisonCommonType(TDUDBaseFieldType left, TDUDBaseFieldType right) {
  if (IsStringBaseType(left) && IsDateTimeType(right)) return right;
  if (IsDateTimeType(left) && IsStringBaseType(right)) return left;
  return ArithmeticCommonType(left, right);
}

}  // namespace dud
