/*
 * Implements the report's construction, its bookkeeping of bands and groups, the registration of
 * expressions, and the entry point of a run. bands_ owns every band, including the group bands;
 * groups_ holds pointers into it. Removing a band therefore clears the group entry, the links from
 * other bands and a group's footer before the band is destroyed. CreateReport hands the report to
 * a generator for one pass and refuses to run while a run is in progress.
 */
#include "report/report.h"

#include <algorithm>

#include "report/generator.h"
#include "report/group.h"
#include "report/text_metrics.h"

namespace rep {

TRepReport::TRepReport() : font_("Arial", 10) {
  page_.SetOwner(this);
  // The built-ins get initial values, so expressions that name them resolve before a run sets
  // them.
  functions_.AddBuiltIn("PAGENUMBER", int32_t{0});
  functions_.AddBuiltIn("COLUMNNUMBER", int32_t{0});
  functions_.AddBuiltIn("REPORTTITLE", std::string());
}

TRepReport::~TRepReport() = default;

// Values below 1 are clamped, so both 0 and -50 become 1.
void TRepReport::SetZoom(int zoom) { zoom_ = std::max(1, zoom); }

TRepUnitContext TRepReport::UnitContext() const {
  // A font without a positive point size, such as one sized in pixels, counts as 10 pt.
  return {ScreenPixelsPerInch(), zoom_, font_.pointSizeF() > 0 ? font_.pointSizeF() : 10.0};
}

TRepBand& TRepReport::AddBand(TRepBandType type) {
  bands_.push_back(std::make_unique<TRepBand>(*this, type));
  return *bands_.back();
}

std::vector<db::TDataSet*> TRepReport::DataSets() const {
  if (dataSet_ == nullptr) return {};
  return {dataSet_};
}

TRepGroup& TRepReport::AddGroup() {
  auto group = std::make_unique<TRepGroup>(*this);
  // The pointer is taken before the group is moved into bands_, which owns it.
  groups_.push_back(group.get());
  bands_.push_back(std::move(group));
  return *groups_.back();
}

void TRepReport::Register(TRepExpr& expr) {
  // An expression that is already registered is not added again.
  if (std::ranges::find(registeredExprs_, &expr) == registeredExprs_.end()) registeredExprs_.push_back(&expr);
}

void TRepReport::Unregister(TRepExpr& expr) { std::erase(registeredExprs_, &expr); }

void TRepReport::RemoveBand(TRepBand& band) {
  // The child band goes first, recursively, so a whole chain of child bands is removed.
  if (TRepBand* child = band.ChildBand()) RemoveBand(*child);
  for (const auto& other : bands_) {
    if (other->linkBand_ == &band) other->linkBand_ = nullptr;
    if (other->childBand_ == &band) other->childBand_ = nullptr;
  }
  for (TRepGroup* group : groups_) {
    if (group->FooterBand() == &band) group->SetFooterBand(nullptr);
  }
  std::erase(groups_, &band);
  // The band is destroyed last, after every reference to it has been cleared.
  std::erase_if(bands_, [&band](const std::unique_ptr<TRepBand>& owned) { return owned.get() == &band; });
}

TRepBand* TRepReport::BandOfType(TRepBandType type) const {
  for (const auto& band : bands_) {
    if (band->BandType() == type) return band.get();
  }
  return nullptr;
}

void TRepReport::CreateReport(TRepPrinterTarget& target, TRepPass pass) {
  // A nested call, for example from an event, returns at once.
  if (running_) return;
  running_ = true;
  // The flag is cleared on every exit from this function, exceptions included.
  struct RunningFlag {
    bool& flag;
    ~RunningFlag() { flag = false; }
  } runningFlag{running_};
  TRepGenerator generator(*this, target, pass == TRepPass::Final);
  // The count is reset, so a run that throws leaves it at 0.
  pageCount_ = 0;
  generator.Run();
  pageCount_ = generator.PageCount();
}

}  // namespace rep
