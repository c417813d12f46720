// A day closing on paper: the shop's name and the report's titles ("X-rapport", "Z-rapport 3",
// "DUPLICAAT"), then a line a figure, its caption at the left and its value at the right; on the
// receipt's 70 mm paper, or on A4.
#pragma once

#include <string>
#include <vector>

#include "platform/db/memory_rows_dataset.h"
#include "report/report.h"
#include "till/data/day_closing.h"

namespace till {

class TClosingReport {
 private:
  // Before the report, which walks it: made first, gone last.
  db::TMemoryRowsDataSet rows_;

 public:
  TClosingReport(const std::vector<std::string>& titles, const TReportLines& lines, bool a4);

  rep::TRepReport Report;
};

}  // namespace till
