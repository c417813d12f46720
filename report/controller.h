// Walks a dataset and prints a header band once, a detail band per record and a footer band at the
// end, with the headers and footers of its groups where their values change. The report's own
// controller also prints the column header below the title.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "report/band.h"

namespace db {
class TDataSet;
}

namespace rep {

class TRepExpr;
class TRepGenerator;
class TRepGroup;

class TRepController {
 public:
  TRepController(TRepGenerator& generator, bool reportController)
      : generator_(generator), reportController_(reportController) {}

  TRepBand* Header = nullptr;
  TRepBand* Detail = nullptr;
  TRepBand* Footer = nullptr;
  db::TDataSet* DataSet = nullptr;
  bool PrintIfEmpty = false;
  // Outermost first.
  std::vector<TRepGroup*> Groups;
  // Computed texts that take an aggregate step with each detail band.
  std::vector<TRepExpr*> Registered;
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
  // The detail band of the current record, after the headers of the groups that are not open.
  void PrintRecord();
  // The index of the outermost group whose value changed at the current record; Groups.size()
  // when none did.
  std::size_t FirstChangingGroup() const;
  // The footers of the open groups from `first` on, innermost first; those groups close.
  void PrintGroupFooters(std::size_t first);
  // The title, a detail band whose fields read empty, and the summary; no column header.
  void PrintEmptySet();

  TRepGenerator& generator_;
  bool reportController_;
};

}  // namespace rep
