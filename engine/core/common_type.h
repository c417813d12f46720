// The common type of two operand types: the type both sides of a binary operation are converted
// to before it runs.
#pragma once

#include "engine/core/field_types.h"

namespace dud {

// The form used by +, * and /; bftUnknown when the two types have none (BLOB, BYTES and VARBYTES
// never have one).
TDUDBaseFieldType ArithmeticCommonType(TDUDBaseFieldType left, TDUDBaseFieldType right);
// The form used by comparisons: as the arithmetic form, except that a string type meeting DATE,
// TIME or DATETIME gives the date/time type, so text compared with a date is read as a date.
TDUDBaseFieldType ComparisonCommonType(TDUDBaseFieldType left, TDUDBaseFieldType right);

}  // namespace dud
