/*
 * Supplies the helpers that nodes use to turn a comparison or a null test into index conditions.
 * They identify an operand as the index column at a given position and accept only constants and
 * bound outer references as the other side. A value is converted to the column's type only when
 * order is kept. Keys are built as NULL-filled record images with the value stored in place.
 * Comparisons are mapped to scan comparisons, flipped for swapped operands and flipped again for
 * descending columns.
 */
#include "engine/sql/expr/expr_index_use_context.h"

#include <algorithm>
#include <cstring>

#include "engine/core/common_type.h"
#include "engine/core/text.h"
#include "engine/sql/expr/expr_node_const_field.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/table_data.h"

namespace dud {
namespace {

struct IntegerRange {
  int64_t min;
  int64_t max;
};

std::optional<IntegerRange> IntegerRangeOf(TDUDBaseFieldType type) {
  switch (type) {
    case bftShortInt:
      return IntegerRange{INT8_MIN, INT8_MAX};
    case bftSmallInt:
      return IntegerRange{INT16_MIN, INT16_MAX};
    case bftInteger:
      return IntegerRange{INT32_MIN, INT32_MAX};
    case bftLargeInt:
      return IntegerRange{INT64_MIN, INT64_MAX};
    case bftByte:
      return IntegerRange{0, UINT8_MAX};
    case bftWord:
      return IntegerRange{0, UINT16_MAX};
    case bftCardinal:
      return IntegerRange{0, UINT32_MAX};
    default:
      return std::nullopt;
  }
}

// Whether every value of `from` becomes a distinct value of `to` in the same order, so that a
// comparison made in `to` orders the field's values as the index (which compares them in `from`)
// does. Floating types and CURRENCY compare as doubles, which hold integers of up to 53 bits.
bool WidensExactly(TDUDBaseFieldType from, TDUDBaseFieldType to) {
  if (from == to) return true;
  if (const std::optional<IntegerRange> range = IntegerRangeOf(from)) {
    if (const std::optional<IntegerRange> target = IntegerRangeOf(to))
      return target->min <= range->min && range->max <= target->max;
    // A double holds integers of up to 53 bits, so every integer type except LARGEINT converts
    // without loss.
    if (to == bftFloat || to == bftExtended || to == bftCurrency) return from != bftLargeInt;
    // SINGLE is exact only within plus or minus 2^24. SHORTINT, SMALLINT, BYTE and WORD pass,
    // while INTEGER and CARDINAL fail.
    if (to == bftSingle) return range->min >= -(1 << 24) && range->max <= (1 << 24);
    return false;
  }
  switch (from) {
    case bftSingle:
      return to == bftFloat || to == bftExtended;
    case bftFloat:
      return to == bftExtended;
    case bftDate:
      return to == bftDateTime;  // midnight of the day
    case bftChar:
      return to == bftString;
    default:
      return false;
  }
}

}  // namespace

int IndexedFieldNo(const TDUDExprNode& node, int position, const TDUDIndexUseContext& context) {
  const auto* field = dynamic_cast<const TDUDExprNodeField*>(&node);
  const TDUDIndexDef& index = context.Index;
  if (field == nullptr || position < 0 || static_cast<size_t>(position) >= index.Columns.size()) return -1;
  // Only the first position is checked. In Derive, a conjunct reaches the later positions of an
  // index only through Extend, after an equality has passed position 0.
  if (position == 0 && index.Temporary && index.OwnerSessionID != context.SessionID) return -1;
  const int fieldNo = field->FieldNoIn(context.Table);
  if (fieldNo < 0) return -1;
  const TDUDFieldDef& def = context.Table.FieldManager().Fields().Item(fieldNo);
  return AsciiEqualIgnoringCase(def.Name, index.Columns[static_cast<size_t>(position)].FieldName) ? fieldNo
                                                                                                  : -1;
}

bool IsSearchConstant(const TDUDExprNode& node) {
  if (dynamic_cast<const TDUDExprNodeConst*>(&node) != nullptr) return true;
  const auto* field = dynamic_cast<const TDUDExprNodeField*>(&node);
  // An outer reference counts only once it is bound to a row source, because its value is read
  // from the enclosing row when the conditions are built.
  return field != nullptr && field->OuterReference() && field->BoundSource() != nullptr;
}

std::optional<TDUDVariant> KeyValueFor(const TDUDVariant& value, const TDUDFieldDef& field) {
  const TDUDBaseFieldType type = field.BaseType();
  if (IsBlobBaseType(type)) return std::nullopt;
  // A NULL becomes a NULL of the field's type, which StoreKeyValue stores as a NULL key field.
  if (value.IsNull()) return TDUDVariant(type);
  const TDUDBaseFieldType common = ComparisonCommonType(type, value.DataType());
  // Take an INTEGER field compared with a FLOAT constant: INTEGER widens exactly into a floating
  // common type, so 2.0 can still become a key.
  if (common == bftUnknown || !WidensExactly(type, common)) return std::nullopt;
  TDUDVariant converted(value);
  converted.ChangeType(type);
  if (converted.IsNull()) return std::nullopt;
  // A string longer than the field cannot be stored in its key, so no key is given.
  if (IsStringBaseType(type) && converted.StringLength() > field.Size()) return std::nullopt;
  // The round trip rejects values that change in conversion. 2.5 converted to INTEGER no longer
  // equals 2.5 in the common type, so it gets no key, while 2.0 comes back equal and is kept.
  TDUDVariant back(converted), original(value);
  back.ChangeType(common);
  original.ChangeType(common);
  if (back.IsNull() || original.IsNull() || back.Compare(original, true, false, false) != crEqual)
    return std::nullopt;
  return converted;
}

std::vector<uint8_t> NullKey(const TDUDTableData& table) {
  const TDUDFieldDefs& fields = table.FieldManager().Fields();
  // The key is a full memory record image, so it is compared with records field by field at their
  // usual offsets.
  std::vector<uint8_t> key(static_cast<size_t>(fields.MemoryRecordSize()));
  InitNewRecord(fields, key.data());
  return key;
}

void StoreKeyValue(uint8_t* key, int fieldNo, const TDUDVariant& value, const TDUDTableData& table) {
  if (value.IsNull()) {
    SetFieldNull(key, fieldNo, true);
    return;
  }
  const TDUDFieldDef& field = table.FieldManager().Fields().Item(fieldNo);
  uint8_t* target = key + field.MemoryOffset;
  const auto size = static_cast<size_t>(field.MemoryDataSize());
  // Zeroing first leaves no stale bytes after a shorter value, and the copy is capped at the
  // field's memory size.
  std::memset(target, 0, size);
  std::memcpy(target, value.Data(), std::min(size, static_cast<size_t>(value.DataSize())));
  SetFieldNull(key, fieldNo, false);
}

uint8_t ScanComparisonOf(TDUDExprKind kind, bool swapped) {
  switch (kind) {
    case ekEqual:
      return scEqual;
    case ekLess:
      return swapped ? scGreater : scLess;
    case ekGreater:
      return swapped ? scLess : scGreater;
    case ekLessOrEqual:
      return swapped ? scGreaterOrEqual : scLessOrEqual;
    case ekGreaterOrEqual:
      return swapped ? scLessOrEqual : scGreaterOrEqual;
    default:
      return scNone;
  }
}

// On a descending column, col >= 2 becomes a <= bound in key order, because larger values come
// first there.
uint8_t KeyOrderComparison(uint8_t comparison, bool descending) {
  if (!descending) return comparison;
  switch (comparison) {
    case scLess:
      return scGreater;
    case scGreater:
      return scLess;
    case scLessOrEqual:
      return scGreaterOrEqual;
    case scGreaterOrEqual:
      return scLessOrEqual;
    default:
      return comparison;
  }
}

TDUDScanSearchCondition NotNullCondition(const TDUDIndexUseContext& context) {
  // NULL sorts before every value: every value lies above it in key order, below it when the
  // column is descending.
  return IndexCondition(KeyOrderComparison(scGreater, context.Index.Columns.front().Descending),
                        NullKey(context.Table), context);
}

TDUDScanSearchCondition IndexCondition(uint8_t comparison, std::vector<uint8_t> key,
                                       const TDUDIndexUseContext& context) {
  return TDUDScanSearchCondition::Owning(comparison, std::move(key), 1, context.Index.ObjectID);
}

}  // namespace dud
