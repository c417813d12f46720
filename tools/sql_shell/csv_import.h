// Appends the records of a CSV file to a stored table, all of them or none: the rows go in inside
// one transaction, and the first row that cannot be stored rolls it back and is reported with its
// line. When the first record's fields are all field names of the table (ignoring case) it is a
// header and the columns go to the fields it names; otherwise every record holds a value for each
// of the table's fields, in the table's order. An empty CSV field stores NULL.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/dataset/database.h"

namespace sql_shell {

class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CsvImportRequest {
  std::string fileName;
  std::string tableName;
  // Told the share of the file read so far, in percent, each time it grows.
  std::function<void(int percent)> onProgress;
};

// Returns the number of rows stored. Raises ImportError for a file that cannot be read, a row
// with the wrong number of fields or a value the table refuses (the row's line is named), and
// when the database is already in a transaction of its own; engine errors of opening the table
// pass unchanged.
int64_t ImportCsv(dud::TDUDDatabase& database, const CsvImportRequest& request);

}  // namespace sql_shell
