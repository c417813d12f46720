/*
 * A report band keeps a pointer to its report, which serves as its unit owner, supplies its font
 * when the band has none of its own, and creates or removes its child band.
 */
#include "report/band.h"

#include "report/printable.h"
#include "report/report.h"

namespace rep {

TRepBand::TRepBand(TRepReport& report, TRepBandType type) : report_(&report), bandType_(type) {
  size_.SetOwner(&report);
}

TRepBand::~TRepBand() = default;

const TRepUnitOwner* TRepBand::UnitOwner() const { return report_; }

void TRepBand::SetHasChild(bool value) {
  if (value == HasChild()) return;
  if (value) {
    childBand_ = &report_->AddBand(rbChild);
  } else {
    report_->RemoveBand(*childBand_);
    childBand_ = nullptr;
  }
}

TRepFont TRepBand::Font() const { return font_ ? *font_ : report_->Font(); }

}  // namespace rep
