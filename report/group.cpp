/*
 * Builds the group's evaluator at Prepare and detects a change by comparing the expression's
 * current value with the one saved at Open.
 */
#include "report/group.h"

#include "report/evaluator.h"
#include "report/report.h"

namespace rep {

TRepGroup::TRepGroup(TRepReport& report) : TRepBand(report, rbGroupHeader) {}

TRepGroup::~TRepGroup() = default;

void TRepGroup::Prepare() {
  evaluator_ = std::make_unique<TRepEvaluator>(Report().DataSets(), &Report().Functions());
  evaluator_->Prepare(expression_);
  Close();
}

void TRepGroup::Unprepare() {
  evaluator_.reset();
  Close();
}

// Needs Prepare first, because Unprepare drops the evaluator.
void TRepGroup::Open() { openValue_ = evaluator_->Value(); }

bool TRepGroup::Changed() const { return IsOpen() && evaluator_->Value() != *openValue_; }

}  // namespace rep
