/*
 * Rebuilds a stored table's SQL from the engine's field and index definitions. SchemaText and
 * IndexNames both load those definitions first through ReadDefinitions. SchemaText then writes
 * CREATE TABLE with one line per field and each non-temporary primary index as a PRIMARY KEY
 * constraint. After that it writes one CREATE INDEX per other non-temporary index, or a SQL
 * comment for an expression index. Names go through Name, which brackets anything that is not a
 * plain identifier or is a reserved word, and text values go through Quoted.
 */
#include "tools/sql_shell/schema_text.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "engine/core/field_types.h"
#include "engine/sql/lexer/reserved_words.h"

namespace sql_shell {
namespace {

// The unsigned char cast keeps std::toupper defined for bytes above 0x7F.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A plain word is letters, digits and "_", not starting with a digit, and is not reserved once
// upper-cased. Anything else is bracketed with "]" doubled: "1st" becomes [1st], "a]b" becomes
// [a]]b], and an empty name becomes [].
std::string Name(const std::string& name) {
  const bool plainWord = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                         std::all_of(name.begin(), name.end(), [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                         });
  if (plainWord && dud::ReservedWordNumber(Upper(name)) == dud::kNoReservedWord) return name;
  std::string quoted = "[";
  for (char c : name) quoted += c == ']' ? std::string("]]") : std::string(1, c);
  return quoted + "]";
}

// Single quotes are doubled: O'Neil becomes 'O''Neil'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// The declared types that the SQL writes with a size.
bool TakesSize(dud::TDUDAdvancedFieldType type) {
  return dud::IsStringAdvancedType(type) || dud::IsWideStringAdvancedType(type) ||
         dud::IsBytesAdvancedType(type);
}

// Logical defaults become TRUE or FALSE. A numeric default goes bare unless its text holds a
// comma, which would otherwise read as the end of the DEFAULT in the column list.
std::string DefaultText(const dud::TDUDAdvFieldDef& field) {
  const dud::TDUDVariant& value = field.DefaultValue;
  if (field.BaseType() == dud::bftLogical) return value.AsLogical() ? "TRUE" : "FALSE";
  const std::string text = value.AsString();
  const bool bareNumber = dud::IsNumericBaseType(field.BaseType()) && text.find(',') == std::string::npos;
  return bareNumber ? text : Quoted(text);
}

std::string ColumnText(const dud::TDUDAdvFieldDef& field) {
  std::string text = Name(field.Name) + " " + dud::AdvancedTypeName(field.AdvancedType);
  // Only string, wide string and bytes types get their Size in parentheses after the type name.
  if (TakesSize(field.AdvancedType)) text += "(" + std::to_string(field.Size) + ")";
  if (field.Required) text += " NOT NULL";
  if (!field.DefaultValue.IsNull()) text += " DEFAULT " + DefaultText(field);
  return text;
}

// Splits on ";" or ",", drops spaces and skips empty pieces: "a; b,,c" gives a, b, c. The appended
// ";" flushes the last name.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  std::string name;
  for (char c : list + ";") {
    if (c == ';' || c == ',') {
      if (!name.empty()) names.push_back(name);
      name.clear();
    } else if (c != ' ') {
      name += c;
    }
  }
  return names;
}

// Names compare case-insensitively, so a list entry "NAAM" matches the column "naam".
bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return Upper(n) == Upper(name); });
}

// Builds the column list with DESC and NOCASE after each column that the per-column lists, or a
// blanket option, mark.
std::string IndexColumnsText(const dud::TDUDAdvIndexDef& index) {
  const std::vector<std::string> descending = SplitNames(index.DescFields);
  const std::vector<std::string> caseInsensitive = SplitNames(index.CaseInsFields);
  // Without a list of its own the option marks every column.
  const bool allDescending = (index.Options & dud::ixDescending) != 0 && descending.empty();
  const bool allCaseInsensitive = (index.Options & dud::ixCaseInsensitive) != 0 && caseInsensitive.empty();
  std::string text;
  for (const std::string& column : SplitNames(index.Fields)) {
    if (!text.empty()) text += ", ";
    text += Name(column);
    if (allDescending || Contains(descending, column)) text += " DESC";
    if (allCaseInsensitive || Contains(caseInsensitive, column)) text += " NOCASE";
  }
  return text;
}

bool IsPrimary(const dud::TDUDAdvIndexDef& index) {
  return (index.Options & dud::ixPrimary) != 0;
}

void ReadDefinitions(dud::TDUDTable& table) {
  table.InitFieldDefs();
  table.UpdateIndexDefs();
}

}  // namespace

std::string SchemaText(dud::TDUDTable& table) {
  ReadDefinitions(table);
  const dud::TDUDAdvFieldDefs& fields = table.AdvFieldDefs();
  const dud::TDUDAdvIndexDefs& indexes = table.AdvIndexDefs();
  std::ostringstream text;
  text << "CREATE TABLE " << Name(table.TableName()) << " (";
  for (int i = 0; i < fields.Count(); ++i) text << (i == 0 ? "\n  " : ",\n  ") << ColumnText(fields.Item(i));
  for (int i = 0; i < indexes.Count(); ++i) {
    const dud::TDUDAdvIndexDef& index = indexes.Item(i);
    // Primary indexes go inside CREATE TABLE; temporary ones are left out of the schema.
    if (IsPrimary(index) && !index.Temporary)
      text << ",\n  PRIMARY KEY " << Name(index.Name) << " (" << IndexColumnsText(index) << ")";
  }
  text << "\n);\n";
  for (int i = 0; i < indexes.Count(); ++i) {
    const dud::TDUDAdvIndexDef& index = indexes.Item(i);
    // Primary indexes were already written as constraints above, and temporary ones never appear.
    if (IsPrimary(index) || index.Temporary) continue;
    if ((index.Options & dud::ixExpression) != 0) {
      // An expression index becomes a SQL comment, so the output still runs as a script.
      text << "-- " << Name(index.Name) << ": an expression index (" << index.Fields << ") has no SQL form\n";
      continue;
    }
    text << "CREATE " << ((index.Options & dud::ixUnique) != 0 ? "UNIQUE " : "") << "INDEX "
         << Name(index.Name) << " ON " << Name(table.TableName()) << " (" << IndexColumnsText(index)
         << ");\n";
  }
  return text.str();
}

// Lists the non-temporary indexes. The stable partition moves primary ones to the front and keeps
// every other index in definition order.
std::vector<std::string> IndexNames(dud::TDUDTable& table) {
  ReadDefinitions(table);
  std::vector<std::string> names;
  const dud::TDUDAdvIndexDefs& indexes = table.AdvIndexDefs();
  for (int i = 0; i < indexes.Count(); ++i)
    if (!indexes.Item(i).Temporary) names.push_back(indexes.Item(i).Name);
  std::stable_partition(names.begin(), names.end(),
                        [&](const std::string& name) { return IsPrimary(*indexes.FindByName(name)); });
  return names;
}

}  // namespace sql_shell
