// Reads an open dataset's rows, from its first, into a result set: numbers in plain C notation
// (a "." before the decimals, whatever the locale), booleans as true/false, BLOB bytes in hex,
// dates and text as the dataset gives them.
#pragma once

#include "platform/db/dataset.h"
#include "tools/sql_shell/result_set.h"

namespace sql_shell {

ResultSet ReadResult(db::TDataSet& dataSet);

}  // namespace sql_shell
