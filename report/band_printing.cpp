// Printing one band: its place on the page, making room for it, growing it for texts that need
// more lines, and continuing unfinished texts in the next column or on the next page.
#include <cmath>

#include "report/expr_control.h"
#include "report/generator.h"
#include "report/printable.h"
#include "report/report.h"

namespace rep {
namespace {

void TakeAggregateSteps(const std::vector<TRepExpr*>* registered) {
  if (registered == nullptr) return;
  for (TRepExpr* expr : *registered) expr->AggregateStep();
}

// Bands that frame the pages; a forced page or column never applies to them.
bool FramesPages(TRepBandType type) {
  return type == rbTitle || type == rbPageHeader || type == rbPageFooter || type == rbOverlay;
}

// Bands printed while a page or column begins or ends. Their texts cannot continue elsewhere:
// continuing would begin the very page or column they are printed for.
bool PrintedAtPageBreaks(TRepBandType type, bool asPageFooter) {
  return asPageFooter || type == rbPageHeader || type == rbPageFooter || type == rbColumnHeader ||
         type == rbOverlay;
}

}  // namespace

class TRepGenerator::TBandArea : public TRepPrintArea {
 public:
  TBandArea(const TRepGenerator& generator, const TRepRect& band, double& extraHeight)
      : TRepPrintArea(generator.target_, generator.finalPass_, generator.report_.Zoom(), band),
        generator_(generator),
        extraHeight_(extraHeight) {}

  double ExtraHeight() const override { return extraHeight_; }
  bool Expand(double lineHeight, bool firstGrowth) override {
    return generator_.ExpandBand(Band().height, extraHeight_, lineHeight, firstGrowth);
  }

 private:
  const TRepGenerator& generator_;
  double& extraHeight_;
};

void TRepGenerator::PrintBand(TRepBand* band, bool asPageFooter) {
  PrintBand(band, asPageFooter, nullptr);
}

void TRepGenerator::PrintDetailBand(TRepBand* band, const std::vector<TRepExpr*>& registered) {
  PrintBand(band, false, &registered);
}

void TRepGenerator::PrintBand(TRepBand* band, bool asPageFooter, const std::vector<TRepExpr*>* registered) {
  if (band == nullptr) return;
  if (band->AlignToBottom()) {
    if (band->BandType() == rbSummary && !report_.HasOption(LastPageFooter)) pageFooterSize_ = 0;
    // Rounded up the page, so that the band still fits where it is aligned.
    const int bottom = static_cast<int>(std::floor(PageBottom() - band->Size().NativeHeight() - pageFooterSize_));
    if (currentY_ < bottom) currentY_ = bottom;
  }
  bool print = band->Enabled();
  if (print && band->BeforePrint) band->BeforePrint(*band, print);
  if (print) {
    PrintEnabledBand(*band, asPageFooter || band->BandType() == rbPageFooter, registered);
  } else if (!band->Enabled()) {
    TakeAggregateSteps(registered);
  }
  if (band->AfterPrint) band->AfterPrint(*band, print);
  PrintBand(band->ChildBand(), asPageFooter || band->BandType() == rbPageFooter);
}

void TRepGenerator::PrintEnabledBand(TRepBand& band, bool asPageFooter,
                                     const std::vector<TRepExpr*>* registered) {
  ForcePageOrColumn(band, asPageFooter);
  TakeAggregateSteps(registered);
  const TRepRect rect{static_cast<double>(currentX_), static_cast<double>(currentY_), band.Size().NativeWidth(),
                      band.Size().NativeHeight()};
  if (finalPass_) target_.FillRect(rect, band.Color());

  double extraHeight = 0;
  TBandArea area(*this, rect, extraHeight);
  for (const auto& control : band.Controls()) {
    control->BeginPrinting();
    if (control->Enabled()) control->Print(area);
  }
  if (finalPass_) band.Frame().Draw(target_, {rect.left, rect.top, rect.width, rect.height + extraHeight});

  if (PrintedAtPageBreaks(band.BandType(), asPageFooter)) {
    for (const auto& control : band.Controls()) control->DropLinesLeft();
  } else {
    ContinueUnfinished(band, extraHeight);
  }
  currentY_ += static_cast<int>(std::lround(band.Size().NativeHeight() + extraHeight));
  ++bandsInColumn_;
}

void TRepGenerator::ContinueUnfinished(TRepBand& band, double& extraHeight) {
  const auto unfinished = [&band] {
    for (const auto& control : band.Controls()) {
      if (control->Enabled() && !control->Finished()) return true;
    }
    return false;
  };
  while (unfinished()) {
    NewColumn();
    extraHeight = 0;
    const TRepRect rect{static_cast<double>(currentX_), static_cast<double>(currentY_), band.Size().NativeWidth(),
                        band.Size().NativeHeight()};
    TBandArea area(*this, rect, extraHeight);
    bool progressed = false;
    for (const auto& control : band.Controls()) {
      if (!control->Enabled() || control->Finished()) continue;
      const std::size_t before = control->LinesLeft();
      control->Print(area);
      progressed = progressed || control->LinesLeft() < before;
    }
    if (progressed) continue;
    // Not one more line fits an empty column: the rest can fit no page.
    for (const auto& control : band.Controls()) control->DropLinesLeft();
  }
}

void TRepGenerator::ForcePageOrColumn(const TRepBand& band, bool asPageFooter) {
  const bool mayForce = !FramesPages(band.BandType()) && !asPageFooter;
  if (mayForce && band.ForceNewPage() && HasPage()) {
    if (noForceNewPage_) {
      noForceNewPage_ = false;
      MakeRoom(band, asPageFooter);
    } else {
      const int page = pageCount_;
      while (pageCount_ == page) NewColumn();
    }
    return;
  }
  // The title's protection holds only for the band right after it.
  if (mayForce && band.BandType() != rbColumnHeader) noForceNewPage_ = false;
  if (mayForce && band.ForceNewColumn()) {
    if (!HasPage()) {
      MakeRoom(band, asPageFooter);
    } else if (newColumnForced_ || currentColumn_ > 1) {
      NewColumn();
    } else {
      newColumnForced_ = true;
    }
    return;
  }
  MakeRoom(band, asPageFooter);
}

void TRepGenerator::MakeRoom(const TRepBand& band, bool asPageFooter) {
  if (!HasPage()) {
    NewColumn();
    return;
  }
  if (asPageFooter || bandsInColumn_ == 0) return;
  const TRepPage& page = report_.Page();
  const double need = SpaceNeeded(band);
  const double wholePage = page.PaperLength() - page.NativeTopMargin() - page.NativeBottomMargin();
  if (SpaceLeft() < need && need <= wholePage) NewColumn();
}

double TRepGenerator::SpaceNeeded(const TRepBand& band, int depth) const {
  double need = band.Size().NativeHeight();
  // Linked bands may link in a circle; no sensible chain is longer than the report's bands.
  const TRepBand* link = band.LinkBand();
  if (link != nullptr && depth < static_cast<int>(report_.Bands().size())) need += SpaceNeeded(*link, depth + 1);
  return need;
}

bool TRepGenerator::ExpandBand(double height, double& extraHeight, double lineHeight, bool firstGrowth) const {
  if (SpaceLeft() < std::lround(height + extraHeight + lineHeight)) return false;
  if (!firstGrowth || extraHeight < lineHeight) extraHeight += lineHeight;
  return true;
}

}  // namespace rep
