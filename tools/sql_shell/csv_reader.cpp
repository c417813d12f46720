/*
 * Parses CSV one character at a time. Get reads a byte and keeps the byte and line counts, Next
 * builds one record from quoted and unquoted fields, and Fail turns a quoting error into a
 * CsvError that names the line.
 */
#include "tools/sql_shell/csv_reader.h"

namespace sql_shell {

int CsvReader::Get() {
  const int c = in_.get();
  // End of input is counted neither as a byte nor as a line.
  if (c == std::char_traits<char>::eof()) return c;
  ++bytesRead_;
  if (c == '\n') ++line_;
  return c;
}

void CsvReader::Fail(int64_t line, const std::string& what) const {
  throw CsvError("regel " + std::to_string(line) + ": " + what);
}

bool CsvReader::Next(std::vector<std::string>& fields) {
  constexpr int kEnd = std::char_traits<char>::eof();
  fields.clear();
  int c = Get();
  while (c == '\r' || c == '\n') c = Get();
  if (c == kEnd) return false;
  recordLine_ = line_;
  std::string field;
  for (;;) {
    if (c == '"') {
      // A quoted field: up to the quote that is not doubled.
      const int64_t fieldLine = line_;
      for (;;) {
        c = Get();
        if (c == kEnd) Fail(fieldLine, "aanhalingsteken niet gesloten");
        if (c == '"') {
          c = Get();
          // A quote followed by anything but a second quote closes the field, and the character
          // after it stays in c to be checked below.
          if (c != '"') break;
        }
        field += static_cast<char>(c);
      }
      // A CR right after the closing quote is dropped, so CR LF ends the record just as LF does.
      if (c == '\r') c = Get();
      if (c != ',' && c != '\n' && c != kEnd) Fail(line_, "tekst na een gesloten aanhalingsteken");
    } else {
      while (c != ',' && c != '\n' && c != kEnd) {
        if (c == '"') Fail(line_, "aanhalingsteken midden in een veld zonder aanhalingstekens");
        if (c != '\r') field += static_cast<char>(c);
        c = Get();
      }
    }
    fields.push_back(std::move(field));
    field.clear();
    if (c != ',') return true;
    c = Get();
  }
}

}  // namespace sql_shell
