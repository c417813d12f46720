/*
 * Turns an open dataset into a ResultSet. Column names and kinds come from the fields, then there
 * is one row per record from First to Eof, with each cell converted from the field's variant value
 * to text. A NULL stays std::nullopt. Booleans, integers, floating-point numbers, currency and
 * bytes get a fixed, locale-free spelling, and any other value falls back on the field's own
 * AsString.
 */
#include "tools/sql_shell/result_reader.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <variant>

#include "platform/db/field.h"

namespace sql_shell {
namespace {

// Only these integer, floating-point, currency, BCD and autoincrement types count as numbers.
// Every other type, dates included, becomes Text, so JSON quotes it.
ColumnKind KindOf(db::TFieldType type) {
  switch (type) {
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftBCD:
    case db::ftAutoInc:
    case db::ftLargeint:
      return ColumnKind::Number;
    case db::ftBoolean:
      return ColumnKind::Boolean;
    default:
      return ColumnKind::Text;
  }
}

// Without a format, std::to_chars writes the shortest text that reads back to the same double,
// always with a "." decimal point: 0.1 gives "0.1". 64 bytes holds any double.
std::string NumberText(double value) {
  // JSON has no spelling for these; as text they stay readable in every mode.
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Two lowercase digits per byte, high nibble first: the bytes 0x0A, 0xFF give "0aff", and an empty
// value gives "".
std::string HexText(const db::Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::optional<std::string> CellOf(const db::TField& field) {
  const db::Variant value = field.Value();
  if (db::VarIsNull(value)) return std::nullopt;
  return std::visit(
      [&field](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        // bool has to be tested before is_integral_v, which also holds for bool and would print it
        // as 1 or 0.
        if constexpr (std::is_same_v<T, bool>)
          return v ? "true" : "false";
        else if constexpr (std::is_integral_v<T>)
          return std::to_string(v);
        else if constexpr (std::is_floating_point_v<T>)
          return NumberText(v);
        else if constexpr (std::is_same_v<T, db::Currency>)
          return NumberText(v.amount);
        else if constexpr (std::is_same_v<T, db::Bytes>)
          return HexText(v);
        else
          return field.AsString();
      },
      value);
}

}  // namespace

// The columns are read first, so every row gets exactly one cell per column in the same order.
// First() rewinds the dataset, so records the cursor already passed are still read.
ResultSet ReadResult(db::TDataSet& dataSet) {
  ResultSet result;
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    const db::TField& field = dataSet.Fields(i);
    result.columns.push_back({field.FieldName(), KindOf(field.DataType())});
  }
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    ResultRow row;
    for (int i = 0; i < dataSet.FieldCount(); ++i) row.push_back(CellOf(dataSet.Fields(i)));
    result.rows.push_back(std::move(row));
  }
  return result;
}

}  // namespace sql_shell
