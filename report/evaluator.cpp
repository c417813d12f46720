/*
 * Wraps a parsed element list: Prepare builds it, and Value, AggregateStep and Reset act on it.
 */
#include "report/evaluator.h"

#include "report/evaluator_list.h"
#include "report/evaluator_parser.h"

namespace rep {

TRepEvaluator::TRepEvaluator(std::vector<db::TDataSet*> dataSets, TRepEvEnvironment* environment)
    : dataSets_(std::move(dataSets)), environment_(environment) {}

TRepEvaluator::~TRepEvaluator() = default;

void TRepEvaluator::Prepare(std::string_view expression) {
  list_.reset();  // the old elements go before the new ones are read
  list_ = ParseRepExpression(expression.empty() ? "' '" : expression, {dataSets_, environment_});
}

TRepFiFo& TRepEvaluator::List() const {
  if (list_ == nullptr) throw ERepEvaluatorError("Evaluator not prepared");
  return *list_;
}

TRepEvResult TRepEvaluator::Value() { return List().Evaluate(); }

void TRepEvaluator::AggregateStep() {
  TRepFiFo& list = List();
  // The flag is set only around this one evaluation, so aggregates take in the record here while
  // later Value calls only read what they gathered.
  list.SetAggregating(true);
  list.Evaluate();
  list.SetAggregating(false);
}

void TRepEvaluator::Reset() {
  // Before any Prepare there is nothing to reset, so unlike Value this does not raise.
  if (list_ != nullptr) list_->Reset();
}

bool TRepEvaluator::IsAggregate() const { return list_ != nullptr && list_->IsAggregate(); }

}  // namespace rep
