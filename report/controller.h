// Walks a dataset and prints a header band once, a detail band per record and a footer band at the
// end. The report's own controller also prints the column header below the title.
#pragma once

#include <functional>

#include "report/band.h"

namespace db {
class TDataSet;
}

namespace rep {

class TRepGenerator;

class TRepController {
 public:
  TRepController(TRepGenerator& generator, bool reportController)
      : generator_(generator), reportController_(reportController) {}

  TRepBand* Header = nullptr;
  TRepBand* Detail = nullptr;
  TRepBand* Footer = nullptr;
  db::TDataSet* DataSet = nullptr;
  bool PrintIfEmpty = false;
  // Supplies records when there is no usable dataset: each call that sets `moreData` stands for
  // one record.
  std::function<void(bool& moreData)> NeedData;

  // Leaves the dataset after its last record.
  void Run();

 private:
  void PrintHeaders();
  void PrintRecords();
  void PrintNeededData(bool moreData);
  void PrintFooter();
  // The title, a detail band whose fields read empty, and the summary; no column header.
  void PrintEmptySet();

  TRepGenerator& generator_;
  bool reportController_;
};

}  // namespace rep
