/*
 * Prepares the advanced definitions of a new table for the engine and builds the engine
 * definitions from them. NormaliseAdvFieldDefs and NormaliseMaxIndexedSizes change the advanced
 * definitions in place, and CheckAdvFieldDefs rejects field sizes and BLOB compression settings it
 * cannot accept. BuildTableDefinitions only reads the advanced definitions, so it builds from
 * whatever the earlier steps left. It adds a field per advanced field, an index per advanced
 * index, and constraints taken from the fields and from the indexes it built.
 */
#include "engine/dataset/new_table_definitions.h"

#include "engine/dataset/definition_conversions.h"

namespace dud {
namespace {

// NormaliseAdvFieldDefs gives every GUID field this size, whatever size was declared.
constexpr int32_t kGuidSize = 38;
// Used for any index column whose given size is missing or not positive, or whose field is of an
// unsized type.
constexpr int32_t kDefaultMaxIndexedSize = 20;
// Used for a field whose BlobBlockSize is zero or negative.
constexpr int32_t kDefaultBlobBlockSize = 102400;

// Empty text counts as unset, like NULL, so an empty-string default on a string field does not
// survive as a value. Any non-NULL value of a non-string type counts as set.
bool IsSet(const TDUDVariant& value) {
  if (value.IsNull()) return false;
  return !IsStringBaseType(value.DataType()) || !value.AsString().empty();
}

// The size is carried only for string base types. Set values are converted in place, and
// conversion errors reach the caller. Unset ones are replaced by a new variant of the base type.
void NormaliseValue(TDUDVariant& value, TDUDBaseFieldType base, int32_t size) {
  if (IsSet(value))
    value.ConvertTo(base, IsStringBaseType(base) ? size : 0);
  else
    value = TDUDVariant(base, IsStringBaseType(base) ? size : 0);
}

// Names longer than kMaxObjectNameLength are cut to that length; shorter names pass unchanged.
std::string ConstraintName(std::string name) {
  if (name.size() > kMaxObjectNameLength) name.resize(kMaxObjectNameLength);
  return name;
}

}  // namespace

void NormaliseAdvFieldDefs(TDUDAdvFieldDefs& fields) {
  for (int i = 0; i < fields.Count(); ++i) {
    TDUDAdvFieldDef& field = fields.Item(i);
    const TDUDBaseFieldType base = field.BaseType();
    // Types that are neither strings nor byte arrays drop any declared size. For example, a date
    // field declared with size 8 ends with size 0.
    if (field.Size != 0 && !IsStringBaseType(base) && base != bftBytes && base != bftVarBytes) field.Size = 0;
    // This runs after the reset above, so a GUID always ends with kGuidSize.
    if (field.AdvancedType == aftGuid) field.Size = kGuidSize;
    try {
      // Only the default is guarded. Its conversion failure is raised again as 31050 with the
      // field name and the conversion message, while failures converting the minimum and maximum
      // propagate unchanged.
      NormaliseValue(field.DefaultValue, base, field.Size);
    } catch (const EDUDException& e) {
      // A default the column cannot hold must not become some other value.
      RaiseError(31050, field.Name, e.what());
    }
    NormaliseValue(field.MinValue, base, field.Size);
    NormaliseValue(field.MaxValue, base, field.Size);
  }
}

void CheckAdvFieldDefs(const TDUDAdvFieldDefs& fields, const std::string& tableName) {
  for (int i = 0; i < fields.Count(); ++i) {
    const TDUDAdvFieldDef& field = fields.Item(i);
    // The error message carries the offending size, which here is always 0.
    if (IsSizedAdvancedType(field.AdvancedType) && field.Size == 0)
      RaiseError(30453, tableName, field.Name, BaseTypeName(field.BaseType()), field.Size);
    // The mode is checked only when an algorithm is chosen. For example, algorithm 1 with mode 0
    // or 10 raises 20257, while algorithm 0 accepts any mode.
    if (IsBlobAdvancedType(field.AdvancedType) && field.BlobCompressionAlgorithm != 0 &&
        (field.BlobCompressionMode == 0 || field.BlobCompressionMode > 9))
      RaiseError(20257, field.Name, tableName);
  }
}

void NormaliseMaxIndexedSizes(TDUDAdvIndexDefs& indexes, const TDUDAdvFieldDefs& fields) {
  for (int i = 0; i < indexes.Count(); ++i) {
    TDUDAdvIndexDef& index = indexes.Item(i);
    // The size list is rebuilt with one entry per field of the index, in order. Surplus old
    // entries are dropped and missing ones read as 0.
    const std::vector<std::string> names = SplitFieldList(index.Fields);
    std::string sizes;
    for (size_t k = 0; k < names.size(); ++k) {
      int32_t size = MaxIndexedSizeAt(index.MaxIndexedSizes, k).value_or(0);
      const TDUDAdvFieldDef* field = fields.FindByName(names[k]);
      // For example, a sized field A and a field B of an unsized type with sizes "30;50" become
      // "30;20". A field that cannot be found keeps a positive given size.
      if (size <= 0 || (field != nullptr && !IsSizedAdvancedType(field->AdvancedType))) size = kDefaultMaxIndexedSize;
      sizes += (k == 0 ? "" : ";") + std::to_string(size);
    }
    index.MaxIndexedSizes = sizes;
  }
}

TDUDTableDefinitions BuildTableDefinitions(const TDUDAdvFieldDefs& fields, const TDUDAdvIndexDefs& indexes,
                                           const std::string& tableName, bool temporary) {
  TDUDTableDefinitions result;
  std::vector<std::string> fieldNames;
  for (int i = 0; i < fields.Count(); ++i) fieldNames.push_back(fields.Item(i).Name);
  // Indexes are built first, because the key constraints at the end are derived from these built
  // indexes, not from the advanced ones.
  for (int i = 0; i < indexes.Count(); ++i)
    result.Indexes.Add(std::make_unique<TDUDIndexDef>(BuildIndexDef(indexes.Item(i), fieldNames)));

  for (int i = 0; i < fields.Count(); ++i) {
    const TDUDAdvFieldDef& adv = fields.Item(i);
    auto field = std::make_unique<TDUDFieldDef>(adv.Name, adv.AdvancedType, adv.Size);
    field->BlobCompressionAlgorithm = adv.BlobCompressionAlgorithm;
    field->BlobCompressionMode = adv.BlobCompressionMode;
    field->BlobBlockSize = adv.BlobBlockSize > 0 ? adv.BlobBlockSize : kDefaultBlobBlockSize;
    field->AutoincIncrement = adv.AutoincIncrement;
    field->AutoincInitialValue = adv.AutoincInitialValue;
    field->AutoincMinValue = adv.AutoincMinValue;
    field->AutoincMaxValue = adv.AutoincMaxValue;
    field->AutoincCycled = adv.AutoincCycled;
    // A NULL default leaves the engine field's own default. Any other default is converted again,
    // to the engine field's base type with the advanced size.
    if (!adv.DefaultValue.IsNull()) field->DefaultValue = adv.DefaultValue.ConvertedTo(field->BaseType(), adv.Size);
    result.Fields.Add(std::move(field));
    // Temporary tables get no not-null or check constraints, but key constraints from their
    // indexes are still added below.
    if (temporary) continue;
    if (adv.Required) {
      auto notNull = std::make_unique<TDUDConstraintDefNotNull>();
      // For example, table ORDERS and field Nummer give C_NotNull$ORDERS$Nummer.
      notNull->Name = ConstraintName("C_NotNull$" + tableName + "$" + adv.Name);
      notNull->SetTarget(adv.Name, -1);
      result.Constraints.Add(std::move(notNull));
    }
    // One bound is enough to make a check constraint; the other is copied along as it stands.
    if (!adv.MinValue.IsNull() || !adv.MaxValue.IsNull()) {
      auto check = std::make_unique<TDUDConstraintDefCheck>();
      check->Name = ConstraintName("C_Check$" + tableName + "$" + adv.Name);
      check->SetTarget(adv.Name, -1);
      check->MinValue = adv.MinValue;
      check->MaxValue = adv.MaxValue;
      result.Constraints.Add(std::move(check));
    }
  }

  for (int i = 0; i < result.Indexes.Count(); ++i) {
    const TDUDIndexDef& index = result.Indexes.Item(i);
    if (!index.Primary && !index.Unique) continue;
    std::unique_ptr<TDUDConstraintDefUnique> key;
    // An index marked both primary and unique yields only a primary key constraint.
    if (index.Primary)
      key = std::make_unique<TDUDConstraintDefPrimary>();
    else
      key = std::make_unique<TDUDConstraintDefUnique>();
    std::string name = index.Primary ? "C_PK" : "C_Unique";
    // The name lists every column but not the table: a primary index on Nummer and Tafel gives
    // C_PK$Nummer$Tafel.
    for (const TDUDIndexColumn& column : index.Columns) {
      name += "$" + column.FieldName;
      key->Columns.push_back({column.FieldName, -1});
    }
    key->Name = ConstraintName(name);
    // The constraint targets the index by its name, while its columns name the fields.
    key->SetTarget(index.Name, -1);
    result.Constraints.Add(std::move(key));
  }
  return result;
}

}  // namespace dud
