/*
 * Converts field and index definitions between three forms: the framework's db::TFieldDefs and
 * TIndexDefs, the advanced TDUDAdv definitions, and the engine's field, constraint and index
 * definitions. Field lists travel as semicolon-joined names, and index options as ix bit flags
 * that map one to one onto TIndexOptions. The engine keeps a field's not-null and check rules in
 * separate constraints matched by object ID, which the conversions fold back into each field.
 * BuildIndexDef goes the other way, checking an advanced index against the table's field names and
 * expanding it into per-column settings.
 */
#include "engine/dataset/definition_conversions.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/db/names.h"

namespace dud {
namespace {

// GUID fields take this fixed size on the dataset side, whatever size the source definition holds.
constexpr int32_t kGuidSize = 38;
// Indexed size for a column whose MaxIndexedSizes entry is missing or not a number.
constexpr int32_t kDefaultMaxIndexedSize = 20;

// Puts ';' only between names: {"A","B"} gives "A;B" and an empty list gives "", but a leading
// empty name is dropped without a separator, so {"","B"} gives "B".
std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ";") + name;
  return joined;
}

bool ListHasName(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return AsciiEqualIgnoringCase(n, name); });
}

}  // namespace

bool IsSizedAdvancedType(TDUDAdvancedFieldType type) { return IsStringAdvancedType(type) || IsBytesAdvancedType(type); }

// Commas are accepted as separators too: "A,B;C" becomes "A;B;C" before db::SplitNames splits it.
std::vector<std::string> SplitFieldList(std::string_view list) {
  std::string semicolons(list);
  std::replace(semicolons.begin(), semicolons.end(), ',', ';');
  return db::SplitNames(semicolons);
}

// ----- Framework definitions <-> advanced definitions

TDUDAdvFieldDefs AdvFieldDefsFromFieldDefs(const db::TFieldDefs& fieldDefs) {
  TDUDAdvFieldDefs fields;
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    const db::TFieldDef& def = fieldDefs.Items(i);
    TDUDAdvFieldDef& field = fields.AddNew();
    field.Name = def.Name();
    field.AdvancedType = AdvancedTypeOfDatasetType(def.DataType());
    field.Size = def.DataType() == db::ftGuid ? kGuidSize : def.Size();
    field.Required = def.Required();
  }
  return fields;
}

void FieldDefsFromAdvFieldDefs(const TDUDAdvFieldDefs& fields, db::TFieldDefs& fieldDefs) {
  fieldDefs.Clear();
  for (int i = 0; i < fields.Count(); ++i) {
    const TDUDAdvFieldDef& field = fields.Item(i);
    fieldDefs.Add(field.Name, DatasetTypeOf(field.AdvancedType), field.Size, field.Required);
  }
}

TDUDAdvIndexDefs AdvIndexDefsFromIndexDefs(const db::TIndexDefs& indexDefs) {
  TDUDAdvIndexDefs indexes;
  for (int i = 0; i < indexDefs.Count(); ++i) {
    const db::TIndexDef& def = indexDefs.Items(i);
    TDUDAdvIndexDef& index = indexes.AddNew();
    index.Name = def.Name();
    index.Fields = def.Fields();
    index.DescFields = def.DescFields();
    index.CaseInsFields = def.CaseInsFields();
    const db::TIndexOptions options = def.Options();
    // Each TIndexOptions flag sets its matching ix bit, so IndexDefsFromAdvIndexDefs can rebuild
    // the same options from the bits.
    index.Options = (options.primary ? ixPrimary : 0) | (options.unique ? ixUnique : 0) |
                    (options.descending ? ixDescending : 0) | (options.caseInsensitive ? ixCaseInsensitive : 0) |
                    (options.expression ? ixExpression : 0);
  }
  return indexes;
}

void IndexDefsFromAdvIndexDefs(const TDUDAdvIndexDefs& indexes, db::TIndexDefs& indexDefs) {
  indexDefs.Clear();
  for (int i = 0; i < indexes.Count(); ++i) {
    const TDUDAdvIndexDef& index = indexes.Item(i);
    db::TIndexOptions options;
    options.primary = (index.Options & ixPrimary) != 0;
    options.unique = (index.Options & ixUnique) != 0;
    options.descending = (index.Options & ixDescending) != 0;
    options.caseInsensitive = (index.Options & ixCaseInsensitive) != 0;
    options.expression = (index.Options & ixExpression) != 0;
    db::TIndexDef& def = indexDefs.Add(index.Name, index.Fields, options);
    def.SetDescFields(index.DescFields);
    def.SetCaseInsFields(index.CaseInsFields);
  }
}

// ----- Engine definitions -> dataset definitions

void FieldDefsFromEngine(const TDUDFieldDefs& fields, const TDUDConstraintDefs& constraints,
                         db::TFieldDefs& fieldDefs) {
  fieldDefs.Clear();
  for (int i = 0; i < fields.Count(); ++i) {
    const TDUDFieldDef& field = fields.Item(i);
    const db::TFieldType type = DatasetTypeOf(field.AdvancedType());
    // Size stays 0 except for GUID, which gets the fixed size, and string and byte types, which
    // keep their own.
    int size = 0;
    if (field.AdvancedType() == aftGuid)
      size = kGuidSize;
    else if (IsSizedAdvancedType(field.AdvancedType()))
      size = field.Size();
    bool required = false;
    // A not-null constraint aimed at this field's object ID makes it required; for auto-increment
    // fields the loop condition skips every constraint, so they are never required.
    for (int c = 0; c < constraints.Count() && type != db::ftAutoInc; ++c) {
      const TDUDConstraintDef& constraint = constraints.Item(c);
      required = required || (constraint.Kind == ckNotNull && constraint.TargetID() == field.ObjectID);
    }
    fieldDefs.Add(field.Name, type, size, required);
  }
}

TDUDAdvFieldDefs AdvFieldDefsFromEngine(const TDUDFieldDefs& fields, const TDUDConstraintDefs& constraints) {
  TDUDAdvFieldDefs result;
  for (int i = 0; i < fields.Count(); ++i) {
    const TDUDFieldDef& field = fields.Item(i);
    TDUDAdvFieldDef& adv = result.AddNew();
    adv.Name = field.Name;
    adv.ObjectID = field.ObjectID;
    adv.AdvancedType = field.AdvancedType();
    // Unlike the dataset conversion, a GUID here keeps size 0.
    adv.Size = field.AdvancedType() == aftGuid ? 0 : field.Size();
    adv.AutoincIncrement = field.AutoincIncrement;
    adv.AutoincInitialValue = field.AutoincInitialValue;
    adv.AutoincMinValue = field.AutoincMinValue;
    adv.AutoincMaxValue = field.AutoincMaxValue;
    adv.AutoincCycled = field.AutoincCycled;
    adv.BlobCompressionAlgorithm = field.BlobCompressionAlgorithm;
    adv.BlobCompressionMode = field.BlobCompressionMode;
    adv.BlobBlockSize = field.BlobBlockSize;
    adv.DefaultValue = field.DefaultValue;
    // Min and max start as zero values of the field's base type; a check constraint below may
    // replace them.
    adv.MinValue = TDUDVariant(field.BaseType(), 0);
    adv.MaxValue = TDUDVariant(field.BaseType(), 0);
  }
  // Constraints are applied after every field exists so any target can be found by object ID; a
  // target missing from the fields raises an error.
  for (int c = 0; c < constraints.Count(); ++c) {
    const TDUDConstraintDef& constraint = constraints.Item(c);
    if (constraint.Kind == ckNotNull) {
      TDUDAdvFieldDef* field = result.FindByObjectID(constraint.TargetID());
      if (field == nullptr) RaiseError(30032, constraint.TargetID());
      field->Required = true;
    } else if (constraint.Kind == ckCheck) {
      TDUDAdvFieldDef* field = result.FindByObjectID(constraint.TargetID());
      if (field == nullptr) RaiseError(30329, constraint.TargetID());
      // A constraint of kind ckCheck is treated as a TDUDConstraintDefCheck to read its bounds.
      const auto& check = static_cast<const TDUDConstraintDefCheck&>(constraint);
      field->MinValue = check.MinValue;
      field->MaxValue = check.MaxValue;
    }
  }
  return result;
}

TDUDAdvIndexDefs AdvIndexDefsFromEngine(const TDUDIndexDefs& indexes) {
  TDUDAdvIndexDefs result;
  for (int i = 0; i < indexes.Count(); ++i) {
    const TDUDIndexDef& index = indexes.Item(i);
    TDUDAdvIndexDef& adv = result.AddNew();
    adv.Name = index.Name;
    std::vector<std::string> names, descending, caseInsensitive, sizes;
    for (const TDUDIndexColumn& column : index.Columns) {
      names.push_back(column.FieldName);
      if (column.Descending) descending.push_back(column.FieldName);
      if (column.CaseInsensitive) caseInsensitive.push_back(column.FieldName);
      // Every column adds a size, so MaxIndexedSizes holds one entry per field in the same order,
      // which MaxIndexedSizeAt reads back by position.
      sizes.push_back(std::to_string(column.MaxIndexedSize));
    }
    adv.Fields = JoinNames(names);
    adv.DescFields = JoinNames(descending);
    adv.CaseInsFields = JoinNames(caseInsensitive);
    adv.MaxIndexedSizes = JoinNames(sizes);
    adv.Temporary = index.Temporary;
    adv.Options = (index.Unique ? ixUnique : 0) | (index.Primary ? ixPrimary : 0);
    // The index-wide flag is set only when every column has it: with two columns both descending
    // it is set, with one of two it stays off and only DescFields names that column.
    if (!names.empty() && descending.size() == names.size()) adv.Options |= ixDescending;
    if (!names.empty() && caseInsensitive.size() == names.size()) adv.Options |= ixCaseInsensitive;
  }
  return result;
}

// ----- Index definitions

std::optional<int32_t> MaxIndexedSizeAt(std::string_view sizes, size_t position) {
  // Skips position semicolons to reach the entry: in "10;;30", position 2 gives 30, position 1
  // gives an empty entry and so nullopt, and position 3 runs out of semicolons and gives nullopt.
  size_t start = 0;
  for (size_t i = 0; i < position; ++i) {
    start = sizes.find(';', start);
    if (start == std::string_view::npos) return std::nullopt;
    ++start;
  }
  // When no semicolon follows, find returns npos and substr takes the rest of the string.
  std::string_view entry = sizes.substr(start, sizes.find(';', start) - start);
  while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
  int32_t value = 0;
  // from_chars stops at the first non-digit, so "25x" still gives 25; an empty or non-numeric
  // entry gives nullopt.
  const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
  if (error != std::errc() || end == entry.data()) return std::nullopt;
  return value;
}

TDUDIndexDef BuildIndexDef(const TDUDAdvIndexDef& index, const std::vector<std::string>& tableFields) {
  // Raises an error for an unnamed index, an empty field list, or a field that tableFields does
  // not hold, compared without regard to case.
  if (index.Name.empty()) RaiseError(20048, index.Name);
  const std::vector<std::string> names = SplitFieldList(index.Fields);
  if (names.empty()) RaiseError(20049, index.Fields);
  const std::vector<std::string> descending = SplitFieldList(index.DescFields);
  const std::vector<std::string> caseInsensitive = SplitFieldList(index.CaseInsFields);
  TDUDIndexDef def;
  def.Name = index.Name;
  def.Kind = 0;
  def.Unique = (index.Options & ixUnique) != 0;
  def.Primary = (index.Options & ixPrimary) != 0;
  def.Temporary = index.Temporary;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!ListHasName(tableFields, names[i])) RaiseError(20050, names[i]);
    TDUDIndexColumn column;
    column.FieldName = names[i];
    // The index-wide flags apply to every column; otherwise a column is descending or
    // case-insensitive only when named in the matching list.
    column.Descending = (index.Options & ixDescending) != 0 || ListHasName(descending, names[i]);
    column.CaseInsensitive = (index.Options & ixCaseInsensitive) != 0 || ListHasName(caseInsensitive, names[i]);
    // Each column takes the size at its own position in MaxIndexedSizes, falling back to the
    // default.
    column.MaxIndexedSize = MaxIndexedSizeAt(index.MaxIndexedSizes, i).value_or(kDefaultMaxIndexedSize);
    def.Columns.push_back(column);
  }
  return def;
}

}  // namespace dud
