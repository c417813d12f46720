#include "report/controller.h"

#include <algorithm>
#include <exception>

#include "platform/db/dataset.h"
#include "report/generator.h"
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
  if (!generator_.Cancelled()) PrintFooter();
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
    generator_.PrintBand(Detail);
    DataSet->Next();
    generator_.Progress(std::min(100, done * 100 / base));
  }
}

void TRepController::PrintNeededData(bool moreData) {
  while (moreData) {
    generator_.ProcessEvents();
    if (generator_.Cancelled()) return;
    generator_.PrintBand(Detail);
    moreData = false;
    NeedData(moreData);
  }
}

void TRepController::PrintFooter() {
  if (Footer == nullptr) return;
  generator_.OpenFirstPage();
  generator_.PrintBand(Footer);
}

void TRepController::PrintEmptySet() {
  generator_.PrintBand(Header);
  generator_.PrintBand(Detail);
  PrintFooter();
}

}  // namespace rep
