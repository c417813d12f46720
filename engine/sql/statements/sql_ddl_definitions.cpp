/*
 * Copies column and index definitions read from SQL text into the table's advanced field and index
 * definitions.
 */
#include "engine/sql/statements/sql_ddl_definitions.h"

namespace dud {

void TSQLFieldDef::ApplyTo(TDUDAdvFieldDef& field) const {
  field.Name = Name;
  field.AdvancedType = FieldType;
  // An unset attribute keeps the field's current value. For example, MODIFY x INTEGER NOT NULL
  // sets Required but leaves the old default in place.
  if (Size) field.Size = *Size;
  if (Required) field.Required = *Required;
  if (AutoincIncrement) field.AutoincIncrement = *AutoincIncrement;
  if (AutoincInitialValue) field.AutoincInitialValue = *AutoincInitialValue;
  if (AutoincMinValue) field.AutoincMinValue = *AutoincMinValue;
  if (AutoincMaxValue) field.AutoincMaxValue = *AutoincMaxValue;
  if (AutoincCycled) field.AutoincCycled = *AutoincCycled;
  if (BlobBlockSize) field.BlobBlockSize = *BlobBlockSize;
  if (BlobCompressionAlgorithm) field.BlobCompressionAlgorithm = *BlobCompressionAlgorithm;
  if (BlobCompressionMode) field.BlobCompressionMode = *BlobCompressionMode;
  if (DefaultValue) field.DefaultValue = *DefaultValue;
  if (MinValue) field.MinValue = *MinValue;
  if (MaxValue) field.MaxValue = *MaxValue;
}

std::string TSQLIndexDef::GeneratedName() const {
  // Primary wins over Unique, so a definition with both set is named C_PK. A plain index on
  // columns a and b is named i$a$b.
  std::string name = Primary ? "C_PK" : Unique ? "C_Unique" : "i";
  for (const TSQLIndexColumn& column : Columns) name += "$" + column.Name;
  return name;
}

void TSQLIndexDef::ApplyTo(TDUDAdvIndexDef& index, char separator) const {
  index.Name = Name.empty() ? GeneratedName() : Name;
  const auto join = [&](std::string& list, const std::string& name) {
    if (!list.empty()) list += separator;
    list += name;
  };
  // The lists are cleared first, so a reused definition keeps none of its old columns.
  index.Fields.clear();
  index.DescFields.clear();
  index.CaseInsFields.clear();
  for (const TSQLIndexColumn& column : Columns) {
    join(index.Fields, column.Name);
    if (column.Descending) join(index.DescFields, column.Name);
    if (column.CaseInsensitive) join(index.CaseInsFields, column.Name);
  }
  // Options start from 0, so any options the definition held before are dropped.
  index.Options = 0;
  if (Unique || Primary) index.Options |= ixUnique;
  if (Primary) index.Options |= ixPrimary;
}

}  // namespace dud
