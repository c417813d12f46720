// A prepared report expression: its elements in prefix order (an operator before its left and then
// its right operand; a function before its arguments, which an argument-end element closes). An
// element evaluates itself by taking its operands or arguments from the list as it goes, so one
// pass from the first element evaluates the whole expression.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "report/ev_result.h"

namespace rep {

class TRepFiFo;

class TRepEvElement {
 public:
  virtual ~TRepEvElement() = default;
  // Evaluates the element; its operands or arguments follow it in `list`.
  virtual TRepEvResult Value(TRepFiFo& list) = 0;
  // Back to the state before any aggregate step.
  virtual void Reset() {}
  virtual bool IsAggregate() const { return false; }
  virtual bool IsArgumentEnd() const { return false; }
};

class TRepFiFo {
 public:
  void Put(std::unique_ptr<TRepEvElement> element) { elements_.push_back(std::move(element)); }
  bool Empty() const { return elements_.empty(); }

  // Evaluates the list from its first element.
  TRepEvResult Evaluate();
  // Takes the next element and evaluates it.
  TRepEvResult EvaluateNext();
  // True when the next element closes a function's arguments (or nothing is left).
  bool AtArgumentEnd() const;
  // Steps over the element that closes a function's arguments.
  void SkipArgumentEnd();

  // Set while the list takes an aggregate step: aggregate functions then take in their values.
  bool Aggregating() const { return aggregating_; }
  void SetAggregating(bool aggregating) { aggregating_ = aggregating; }

  void Reset();
  bool IsAggregate() const;

 private:
  std::vector<std::unique_ptr<TRepEvElement>> elements_;
  std::size_t next_ = 0;
  bool aggregating_ = false;
};

}  // namespace rep
