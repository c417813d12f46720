// A banded report: the page, the bands in the order they were added, the master dataset and the
// settings of a run. Lengths are held in 0.1 mm and shown in the report's Units.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "report/band.h"
#include "report/evaluator_environment.h"
#include "report/font.h"
#include "report/frame.h"
#include "report/page.h"
#include "report/printer_settings.h"
#include "report/units.h"

namespace db {
class TDataSet;
}

namespace rep {

class TRepExpr;
class TRepGroup;
class TRepPrinterTarget;

enum TRepOption { FirstPageHeader, LastPageFooter, Compression };

// A preparation pass lays every page out without drawing (to count the pages); the final pass
// draws them.
enum class TRepPass { Preparation, Final };

class TRepReport : public TRepUnitOwner {
 public:
  TRepReport();
  ~TRepReport() override;
  TRepReport(const TRepReport&) = delete;
  TRepReport& operator=(const TRepReport&) = delete;

  db::TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(db::TDataSet* dataSet) { dataSet_ = dataSet; }
  // The datasets whose fields the report's expressions may name.
  std::vector<db::TDataSet*> DataSets() const;
  TRepPage& Page() { return page_; }
  const TRepPage& Page() const { return page_; }
  TRepUnits Units() const override { return units_; }
  void SetUnits(TRepUnits units) { units_ = units; }
  // Display scale in percent (at least 1).
  int Zoom() const { return zoom_; }
  void SetZoom(int zoom);
  TRepUnitContext UnitContext() const override;
  bool HasOption(TRepOption option) const { return options_.contains(option); }
  const std::set<TRepOption>& Options() const { return options_; }
  void SetOptions(std::set<TRepOption> options) { options_ = std::move(options); }
  bool PrintIfEmpty() const { return printIfEmpty_; }
  void SetPrintIfEmpty(bool value) { printIfEmpty_ = value; }
  const std::string& ReportTitle() const { return reportTitle_; }
  void SetReportTitle(std::string title) { reportTitle_ = std::move(title); }
  TRepPrinterSettings& PrinterSettings() { return printerSettings_; }
  const TRepPrinterSettings& PrinterSettings() const { return printerSettings_; }
  bool ShowProgress() const { return showProgress_; }
  void SetShowProgress(bool value) { showProgress_ = value; }
  const TRepFont& Font() const { return font_; }
  void SetFont(const TRepFont& font) { font_ = font; }
  // Named entries available to the report's expressions; "PAGENUMBER", "COLUMNNUMBER" and
  // "REPORTTITLE" are always there and a run keeps them current.
  TRepEvEnvironment& Functions() { return functions_; }
  const TRepEvEnvironment& Functions() const { return functions_; }
  // Drawn around the area inside the margins of every page.
  TRepFrame& Frame() { return frame_; }
  const TRepFrame& Frame() const { return frame_; }

  // --- Bands
  TRepBand& AddBand(TRepBandType type);
  // Removes the band with its child band; links to it are cleared.
  void RemoveBand(TRepBand& band);
  const std::vector<std::unique_ptr<TRepBand>>& Bands() const { return bands_; }
  // The first band of the type, or null.
  TRepBand* BandOfType(TRepBandType type) const;
  // Adds a group (its header band) after the bands added so far; remove it with RemoveBand.
  TRepGroup& AddGroup();
  // The groups, outermost first.
  const std::vector<TRepGroup*>& Groups() const { return groups_; }

  // --- Computed texts that gather over this report's detail records during a run
  void Register(TRepExpr& expr);
  void Unregister(TRepExpr& expr);
  const std::vector<TRepExpr*>& RegisteredExprs() const { return registeredExprs_; }

  // --- Running
  // Generates the report through `target`. Does nothing while a run is in progress. Exceptions
  // from events or the target abort the document and propagate.
  void CreateReport(TRepPrinterTarget& target, TRepPass pass = TRepPass::Final);
  bool Running() const { return running_; }
  // Pages begun by the last run.
  int PageCount() const { return pageCount_; }

  // --- Events
  // May cancel the whole report (set `print` to false).
  std::function<void(TRepReport&, bool& print)> BeforePrint;
  std::function<void(TRepReport&)> AfterPrint;
  std::function<void(TRepReport&)> AfterPreview;
  // Replaces the standard preview window.
  std::function<void(TRepReport&)> OnPreview;
  // Supplies records when the report has no usable dataset: each call that sets `moreData` prints
  // one detail band.
  std::function<void(TRepReport&, bool& moreData)> OnNeedData;
  std::function<void(TRepReport&)> OnStartPage;
  std::function<void(TRepReport&)> OnEndPage;

 private:
  friend class TRepGenerator;

  db::TDataSet* dataSet_ = nullptr;
  TRepPage page_;
  TRepUnits units_ = TRepUnits::MM;
  int zoom_ = 100;
  std::set<TRepOption> options_;
  bool printIfEmpty_ = false;
  std::string reportTitle_;
  TRepPrinterSettings printerSettings_;
  bool showProgress_ = true;
  TRepFont font_;
  TRepEvEnvironment functions_;
  TRepFrame frame_;
  std::vector<TRepExpr*> registeredExprs_;
  std::vector<std::unique_ptr<TRepBand>> bands_;
  std::vector<TRepGroup*> groups_;
  bool running_ = false;
  int pageCount_ = 0;
};

}  // namespace rep
