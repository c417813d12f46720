/*
 * Formats a ResultSet in one of four output modes: WriteResult dispatches on the mode, and each
 * writer walks the rows and, within each, the columns in order. Table mode first measures every
 * column's width in UTF-8 characters, then draws frame, headers and rows at those widths. CSV and
 * JSON escape cells by their own rules, and line mode right-aligns the names to the widest one. A
 * NULL appears as "NULL" in table and line mode, as an empty cell in CSV and as null in JSON.
 */
#include "tools/sql_shell/result_writer.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace sql_shell {
namespace {

constexpr std::string_view kNullText = "NULL";

// Counting only lead bytes keeps frames aligned for non-ASCII text: "Café" is 5 bytes but 4
// characters.
size_t CharacterCount(std::string_view text) {
  // Every byte but the continuation bytes (10xxxxxx) starts a character.
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string_view CellText(const std::optional<std::string>& cell) {
  return cell ? *cell : kNullText;
}

void WriteTable(const ResultSet& result, bool headers, std::ostream& out) {
  std::vector<size_t> widths;
  for (const ResultColumn& column : result.columns)
    widths.push_back(headers ? CharacterCount(column.name) : 0);
  // Each row may have no more cells than there are columns, because widths is indexed by cell
  // position.
  for (const ResultRow& row : result.rows)
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], CharacterCount(CellText(row[i])));
  auto rule = [&] {
    out << '+';
    for (size_t width : widths) out << std::string(width + 2, '-') << '+';
    out << '\n';
  };
  auto line = [&](auto textOf, auto rightAligned) {
    out << '|';
    for (size_t i = 0; i < widths.size(); ++i) {
      const std::string_view text = textOf(i);
      // Never negative, since widths[i] is the maximum over every text in the column, this one
      // included: "NULL" in a width-8 column gets 4 spaces.
      const std::string padding(widths[i] - CharacterCount(text), ' ');
      // Only non-NULL cells of Number columns go right; a NULL in a number column stays
      // left-aligned.
      if (rightAligned(i))
        out << ' ' << padding << text << " |";
      else
        out << ' ' << text << padding << " |";
    }
    out << '\n';
  };
  rule();
  if (headers) {
    // Headers are always left-aligned, whatever the column kind.
    line([&](size_t i) -> std::string_view { return result.columns[i].name; }, [](size_t) { return false; });
    rule();
  }
  for (const ResultRow& row : result.rows)
    line([&](size_t i) { return CellText(row[i]); },
         [&](size_t i) { return row[i] && result.columns[i].kind == ColumnKind::Number; });
  // The closing rule comes only after rows. An empty result with headers ends on the rule under
  // the headers, and without headers it is a single rule.
  if (!result.rows.empty()) rule();
}

void WriteCsvCell(std::string_view text, std::ostream& out) {
  // A cell is quoted only when it holds a comma, quote, CR or LF, and its quotes are doubled: Café
  // "t" becomes "Café ""t""".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out << text;
    return;
  }
  out << '"';
  for (char c : text) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

void WriteCsv(const ResultSet& result, bool headers, std::ostream& out) {
  auto line = [&](auto textOf) {
    for (size_t i = 0; i < result.columns.size(); ++i) {
      if (i > 0) out << ',';
      WriteCsvCell(textOf(i), out);
    }
    // Rows end in CRLF, as RFC 4180 asks.
    out << "\r\n";
  };
  if (headers) line([&](size_t i) -> std::string_view { return result.columns[i].name; });
  for (const ResultRow& row : result.rows)
    line([&](size_t i) -> std::string_view {
      // A NULL is written as an empty cell, exactly like an empty string.
      return row[i] ? std::string_view(*row[i]) : std::string_view();
    });
}

// Bytes of 0x80 and up, such as UTF-8 sequences, pass through unchanged.
void WriteJsonString(std::string_view text, std::ostream& out) {
  out << '"';
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (c == '\n') {
      out << "\\n";
    } else if (c == '\r') {
      out << "\\r";
    } else if (c == '\t') {
      out << "\\t";
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out << escaped;
    } else {
      out << c;
    }
  }
  out << '"';
}

// Numbers and booleans go bare; what JSON cannot spell (NaN, infinities) goes as text.
bool IsJsonLiteral(std::string_view text) {
  // Only the first character is checked: a digit, or "-" and then a digit. "NaN" and "-Infinity"
  // fail and are quoted.
  if (text == "true" || text == "false") return true;
  const size_t digit = text.starts_with('-') ? 1 : 0;
  return digit < text.size() && text[digit] >= '0' && text[digit] <= '9';
}

void WriteJson(const ResultSet& result, std::ostream& out) {
  out << '[';
  for (size_t r = 0; r < result.rows.size(); ++r) {
    // Each row object goes on its own line, with a comma before every row but the first.
    out << (r == 0 ? "\n  {" : ",\n  {");
    for (size_t i = 0; i < result.columns.size(); ++i) {
      if (i > 0) out << ", ";
      WriteJsonString(result.columns[i].name, out);
      out << ": ";
      const std::optional<std::string>& cell = result.rows[r][i];
      // A Text column is always quoted, even when its value looks like a number.
      if (!cell)
        out << "null";
      else if (result.columns[i].kind == ColumnKind::Text || !IsJsonLiteral(*cell))
        WriteJsonString(*cell, out);
      else
        out << *cell;
    }
    out << '}';
  }
  // An empty result gives "[]" on one line.
  out << (result.rows.empty() ? "]\n" : "\n]\n");
}

void WriteLines(const ResultSet& result, std::ostream& out) {
  // Names are right-aligned to the widest one: beside "naam", "nr" is written as "  nr".
  size_t nameWidth = 0;
  for (const ResultColumn& column : result.columns)
    nameWidth = std::max(nameWidth, CharacterCount(column.name));
  for (size_t r = 0; r < result.rows.size(); ++r) {
    // A blank line separates rows, with none after the last.
    if (r > 0) out << '\n';
    for (size_t i = 0; i < result.columns.size(); ++i) {
      const std::string& name = result.columns[i].name;
      out << std::string(nameWidth - CharacterCount(name), ' ') << name << " = "
          << CellText(result.rows[r][i]) << '\n';
    }
  }
}

}  // namespace

// The match is exact and case-sensitive: "JSON" gives no mode.
std::optional<OutputMode> OutputModeNamed(std::string_view name) {
  if (name == "table") return OutputMode::Table;
  if (name == "csv") return OutputMode::Csv;
  if (name == "json") return OutputMode::Json;
  if (name == "line") return OutputMode::Line;
  return std::nullopt;
}

// There is no default case, so a value outside the four modes writes nothing.
void WriteResult(const ResultSet& result, OutputMode mode, bool headers, std::ostream& out) {
  switch (mode) {
    case OutputMode::Table:
      WriteTable(result, headers, out);
      break;
    case OutputMode::Csv:
      WriteCsv(result, headers, out);
      break;
    case OutputMode::Json:
      WriteJson(result, out);
      break;
    case OutputMode::Line:
      WriteLines(result, out);
      break;
  }
}

}  // namespace sql_shell
