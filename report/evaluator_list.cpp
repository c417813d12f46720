#include "report/evaluator_list.h"

#include <algorithm>

namespace rep {

TRepEvResult TRepFiFo::Evaluate() {
  next_ = 0;
  if (elements_.empty()) return TRepEvResult::Error("Empty expression");
  return EvaluateNext();
}

TRepEvResult TRepFiFo::EvaluateNext() {
  // The parser writes every operand it announces; a short list can only come from a fault there.
  if (next_ >= elements_.size()) return TRepEvResult::Error("Missing operand");
  TRepEvElement& element = *elements_[next_++];
  return element.Value(*this);
}

bool TRepFiFo::AtArgumentEnd() const { return next_ >= elements_.size() || elements_[next_]->IsArgumentEnd(); }

void TRepFiFo::SkipArgumentEnd() {
  if (next_ < elements_.size()) ++next_;
}

void TRepFiFo::Reset() {
  for (const auto& element : elements_) element->Reset();
}

bool TRepFiFo::IsAggregate() const {
  return std::ranges::any_of(elements_, [](const auto& element) { return element->IsAggregate(); });
}

}  // namespace rep
