// Reads CSV records (RFC 4180) one at a time: fields separated by ",", records by a line break
// (CR LF or LF); a field in double quotes may hold commas, line breaks and doubled quotes. A quote
// inside an unquoted field, text after a closing quote and a quoted field that never closes are
// errors that name the line.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sql_shell {

class CsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CsvReader {
 public:
  explicit CsvReader(std::istream& in) : in_(in) {}

  // The next record's fields; false at the end of the input. Blank lines are no records.
  bool Next(std::vector<std::string>& fields);
  // The line on which the record last returned starts (from 1).
  int64_t RecordLine() const { return recordLine_; }
  // Bytes read so far, for progress.
  int64_t BytesRead() const { return bytesRead_; }

 private:
  int Get();
  [[noreturn]] void Fail(int64_t line, const std::string& what) const;

  std::istream& in_;
  int64_t line_ = 1;
  int64_t recordLine_ = 0;
  int64_t bytesRead_ = 0;
};

}  // namespace sql_shell
