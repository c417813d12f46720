// Evaluates report expressions: prepared once into an element list, then evaluated as often as
// needed. Bad expressions never raise; they evaluate to an error result that carries the message.
// Aggregate functions (SUM, COUNT, MAX, MIN, AVERAGE) gather over the aggregate steps taken, one
// per record of the report, until the evaluator is reset.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "report/ev_result.h"

namespace db {
class TDataSet;
}

namespace rep {

class TRepEvEnvironment;
class TRepFiFo;

class TRepEvaluator {
 public:
  // `dataSets`: whose fields expressions may name (none: only environment entries);
  // `environment`: searched for names before the global environment (may be null).
  explicit TRepEvaluator(std::vector<db::TDataSet*> dataSets = {}, TRepEvEnvironment* environment = nullptr);
  ~TRepEvaluator();
  TRepEvaluator(const TRepEvaluator&) = delete;
  TRepEvaluator& operator=(const TRepEvaluator&) = delete;

  // Releases the earlier prepared list and reads `expression` (UTF-8) into a new one; an empty
  // expression reads as "' '" (one blank). Names are resolved now, against the datasets' fields
  // and the environments as they are.
  void Prepare(std::string_view expression);
  bool Prepared() const { return list_ != nullptr; }

  // Evaluates the prepared list. Raises ERepEvaluatorError "Evaluator not prepared" before the
  // first Prepare.
  TRepEvResult Value();
  // Lets every aggregate function of the expression take in the current record (raises like
  // Value).
  void AggregateStep();
  // Returns every aggregate function to its state before any step.
  void Reset();
  // True when the prepared expression contains an aggregate function.
  bool IsAggregate() const;

 private:
  TRepFiFo& List() const;

  std::vector<db::TDataSet*> dataSets_;
  TRepEvEnvironment* environment_;
  std::unique_ptr<TRepFiFo> list_;
};

}  // namespace rep
