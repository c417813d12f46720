// The till's own tables (TillOwnTables): a file made before they existed lacks them, and the till
// then does what it did without them. Each is opened when needed, through the till's database.
#pragma once

#include <memory>
#include <string>

#include "engine/dataset/table_dataset.h"

namespace till {

class TDm;

// The table of the dataset name, open, or nullptr when the file has no such table.
std::unique_ptr<dud::TDUDTable> OpenOwnTable(TDm& dm, const std::string& datasetName);
// The table of the dataset name, open; created first when the file has no such table (a file
// made before the table existed gains it).
std::unique_ptr<dud::TDUDTable> OpenOrCreateOwnTable(TDm& dm, const std::string& datasetName);

// What the receipt prints beyond the shop, the lines and the totals.
struct TReceiptOptions {
  bool dateTime = false;
  bool table = false;
  bool waiter = false;
  bool ticketNumber = false;
  bool vatSummary = false;  // per rate: the amount excluding VAT, the VAT and the amount including it
};

// The options of the first row of "TICKETOPTIES"; all off without the table or its row.
TReceiptOptions ReadReceiptOptions(TDm& dm);
// Stores the options in the first row of "TICKETOPTIES", made when there is none; raises when the
// file has no such table.
void WriteReceiptOptions(TDm& dm, const TReceiptOptions& options);

}  // namespace till
