/*
 * Wraps a TRepEvaluator in a printable text control. Prepare rebuilds the evaluator over the
 * report's datasets and Functions and registers the control with its master report; Unprepare or
 * destruction undoes that registration. AggregateStep, Reset and Value pass straight to the
 * evaluator, and Text formats the value.
 */
#include "report/expr_control.h"

#include "report/band.h"
#include "report/evaluator.h"
#include "report/number_mask.h"
#include "report/report.h"

namespace rep {

TRepExpr::TRepExpr(TRepBand& band) : TRepTextControl(band), evaluator_(std::make_unique<TRepEvaluator>()) {}

TRepExpr::~TRepExpr() { Unprepare(); }

void TRepExpr::Prepare() {
  TRepReport& report = Band()->Report();
  evaluator_ = std::make_unique<TRepEvaluator>(report.DataSets(), &report.Functions());
  evaluator_->Prepare(expression_);  // a freshly prepared expression has gathered nothing yet
  // An explicit Master always wins; otherwise only an aggregate expression registers, and it
  // registers with its own report.
  TRepReport* master = master_ != nullptr ? master_ : evaluator_->IsAggregate() ? &report : nullptr;
  if (master != nullptr) {
    master->Register(*this);
    registeredWith_ = master;
  }
}

void TRepExpr::Unprepare() {
  if (registeredWith_ != nullptr) registeredWith_->Unregister(*this);
  registeredWith_ = nullptr;
}

void TRepExpr::Print(TRepPrintArea& area) {
  TRepTextControl::Print(area);
  // The text was taken when the lines were built; what follows starts from nothing.
  if (resetAfterPrint_) Reset();
}

void TRepExpr::AggregateStep() { evaluator_->AggregateStep(); }

void TRepExpr::Reset() { evaluator_->Reset(); }

TRepEvResult TRepExpr::Value() const { return evaluator_->Value(); }

std::string TRepExpr::Text() const {
  const TRepEvResult value = Value();
  switch (value.Kind()) {
    case TRepEvKind::Integer:
    case TRepEvKind::Float:
      // Numbers use the mask when one is set; an error shows its message, since Text() raises on
      // an error result.
      return mask_.empty() ? value.Text() : FormatNumberMask(value.AsNumber(), mask_);
    case TRepEvKind::Error:
      return value.ErrorMessage();
    default:
      return value.Text();
  }
}

}  // namespace rep
