/*
 * Stores an engine value into one field of a table dataset, choosing the setter by the column's
 * advanced type, which it reads from the cursor's visible field definitions. Dates and times,
 * BLOB-like columns, memos and 64-bit integers each get their own conversion. Every other column
 * receives the value converted first to the host variant and then, alternative by alternative, to
 * the framework's variant.
 */
#include "engine/sql/statements/sql_insert_field_value.h"

#include <variant>

#include "engine/core/overloaded.h"
#include "engine/dataset/local_cursor.h"
#include "platform/db/field.h"

namespace dud {

namespace {

// The host program's variant and the framework's have the same alternatives in the same order.
db::Variant FrameworkValue(const PlatformVariant& value) {
  // Empty, null, currency and date are rewrapped in the framework's own types; every other
  // alternative is passed through unchanged.
  return std::visit(Overloaded{
                        [](PlatformEmpty) -> db::Variant { return db::Empty{}; },
                        [](PlatformNull) -> db::Variant { return db::Null{}; },
                        [](PlatformCurrency v) -> db::Variant { return db::Currency{v.amount}; },
                        [](PlatformDate v) -> db::Variant { return db::DateTime{v.value}; },
                        [](const auto& v) -> db::Variant { return v; },
                    },
                    value);
}

db::Bytes RawBytes(const TDUDVariant& value, TDUDBaseFieldType type) {
  // The bytes of a text are its characters: the terminating zero of an 8-bit string value is no
  // part of them.
  if (type == bftBlob && (value.DataType() == bftChar || value.DataType() == bftString)) {
    const std::string text = value.AsAnsiString();
    return db::Bytes(text.begin(), text.end());
  }
  // Any other value is converted to the column's base type, and its data bytes are copied.
  const TDUDVariant converted = value.ConvertedTo(type);
  return db::Bytes(converted.Data(), converted.Data() + converted.DataSize());
}

}  // namespace

void StoreFieldValue(TDUDTable& table, db::TField& field, const TDUDVariant& value) {
  if (value.IsNull()) {
    // NULL clears the field whatever the column type.
    field.Clear();
    return;
  }
  // FieldNo counts from 1 and the definitions from 0, so field 1 reads item 0.
  const TDUDFieldDef& definition = table.Cursor()->VisibleFieldDefs.Item(field.FieldNo() - 1);
  switch (definition.AdvancedType()) {
    case aftDate:
    case aftTime:
    case aftDateTime:
    case aftTimeStamp:
      field.SetAsDateTime(value.AsPlatformDateTime());
      return;
    case aftBlob:
    case aftGraphic:
    case aftWideMemo:
      field.SetValue(RawBytes(value, definition.BaseType()));
      return;
    case aftMemo:
    case aftFormattedMemo:
      field.SetAsString(value.AsString());
      return;
    case aftLargeInt:
    case aftAutoincLargeInt:
      field.SetAsLargeInt(value.AsLargeInt());
      return;
    default:
      field.SetValue(FrameworkValue(value.ToPlatformVariant()));
      return;
  }
}

}  // namespace dud
