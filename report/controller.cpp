#include "report/controller.h"

#include <algorithm>
#include <exception>

#include "platform/db/dataset.h"
#include "report/generator.h"
#include "report/group.h"
#include "report/report.h"

namespace rep {
namespace {

// The base of the progress figure: a dataset that cannot tell its record count gives 1.
int ProgressBase(const db::TDataSet& dataSet) {
  try {
    return std::max(1, dataSet.RecordCount());
  } catch (const std::exception&) {
    return 1;
  }
}

}  // namespace

void TRepController::Run() {
  const bool usable = DataSet != nullptr && DataSet->Active();
  if (!usable && !NeedData) {
    if (PrintIfEmpty) PrintEmptySet();
    return;
  }
  bool hasData = false;
  if (usable) {
    DataSet->First();
    hasData = !DataSet->Eof();
  } else {
    NeedData(hasData);
  }
  if (!hasData) {
    if (PrintIfEmpty) PrintEmptySet();
    return;
  }
  generator_.ProcessEvents();
  if (generator_.Cancelled()) return;
  PrintHeaders();
  if (usable) {
    PrintRecords();
  } else {
    PrintNeededData(hasData);
  }
  if (generator_.Cancelled()) return;
  PrintGroupFooters(0);
  PrintFooter();
}

void TRepController::PrintHeaders() {
  generator_.PrintBand(Header);
  if (!reportController_) return;
  generator_.SetNoForceNewPage();
  TRepBand* columnHeader = generator_.Report().BandOfType(rbColumnHeader);
  if (generator_.PageCount() <= 1 && columnHeader != nullptr && columnHeader->Enabled()) {
    generator_.PrintBand(columnHeader);
    generator_.SetNoForceNewPage();
  }
}

void TRepController::PrintRecords() {
  const int base = ProgressBase(*DataSet);
  int done = 0;
  while (!DataSet->Eof()) {
    generator_.ProcessEvents();
    if (generator_.Cancelled()) return;
    ++done;
    PrintRecord();
    DataSet->Next();
    if (!DataSet->Eof()) {
      const std::size_t changing = FirstChangingGroup();
      if (changing < Groups.size()) {
        // The footers show the last record of their group.
        DataSet->Prior();
        PrintGroupFooters(changing);
        DataSet->Next();
      }
    }
    generator_.Progress(std::min(100, done * 100 / base));
  }
}

void TRepController::PrintNeededData(bool moreData) {
  while (moreData) {
    generator_.ProcessEvents();
    if (generator_.Cancelled()) return;
    PrintRecord();
    moreData = false;
    NeedData(moreData);
    // Supplied records cannot be stepped back to: these footers see the next record.
    if (moreData) PrintGroupFooters(FirstChangingGroup());
  }
}

void TRepController::PrintRecord() {
  for (TRepGroup* group : Groups) {
    if (group->IsOpen()) continue;
    generator_.PrintBand(group);
    // Opened after its header printed, so that a page the header begins does not reprint it.
    group->Open();
  }
  generator_.PrintDetailBand(Detail, Registered);
}

std::size_t TRepController::FirstChangingGroup() const {
  for (std::size_t i = 0; i < Groups.size(); ++i) {
    if (Groups[i]->Changed()) return i;
  }
  return Groups.size();
}

void TRepController::PrintGroupFooters(std::size_t first) {
  for (std::size_t i = Groups.size(); i-- > first;) {
    TRepGroup* group = Groups[i];
    if (!group->IsOpen()) continue;
    generator_.PrintBand(group->FooterBand());
    group->Close();
  }
}

void TRepController::PrintFooter() {
  if (Footer == nullptr) return;
  generator_.OpenFirstPage();
  generator_.PrintBand(Footer);
}

void TRepController::PrintEmptySet() {
  generator_.PrintBand(Header);
  // No record: the detail band gives no aggregate step, so a count still reads 0.
  generator_.PrintBand(Detail);
  PrintFooter();
}

}  // namespace rep
