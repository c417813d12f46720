// A control that prints the value of an expression, formatted by its Mask. An expression with an
// aggregate function (or one given a Master) gathers over the detail records of its master
// report; with ResetAfterPrint it starts again after each printing, so a total in a group footer
// covers one group.
#pragma once

#include <memory>
#include <string>

#include "report/ev_result.h"
#include "report/text_control.h"

namespace rep {

class TRepEvaluator;
class TRepReport;

class TRepExpr : public TRepTextControl {
 public:
  explicit TRepExpr(TRepBand& band);
  ~TRepExpr() override;

  const std::string& Expression() const { return expression_; }
  void SetExpression(std::string expression) { expression_ = std::move(expression); }
  // A number pattern (see number_mask.h) for integer and float results; empty: the general format.
  const std::string& Mask() const { return mask_; }
  void SetMask(std::string mask) { mask_ = std::move(mask); }
  bool ResetAfterPrint() const { return resetAfterPrint_; }
  void SetResetAfterPrint(bool value) { resetAfterPrint_ = value; }
  // The report whose detail records the expression gathers over, also without an aggregate
  // function. Without one, an expression with an aggregate function gathers over its own report.
  TRepReport* Master() const { return master_; }
  void SetMaster(TRepReport* master) { master_ = master; }

  // Prepares the expression over the report's datasets and Functions, resets it and registers it
  // with its master for the run.
  void Prepare() override;
  void Unprepare() override;
  void Print(TRepPrintArea& area) override;

  // One record of the master: every aggregate function of the expression takes it in.
  void AggregateStep();
  void Reset();
  // The expression's value now (after Prepare).
  TRepEvResult Value() const;

 protected:
  // Numbers through the Mask; strings and error messages as they are; booleans "True"/"False".
  std::string Text() const override;

 private:
  std::string expression_;
  std::string mask_;
  bool resetAfterPrint_ = false;
  TRepReport* master_ = nullptr;
  std::unique_ptr<TRepEvaluator> evaluator_;
  // The report this expression is registered with during a run.
  TRepReport* registeredWith_ = nullptr;
};

}  // namespace rep
