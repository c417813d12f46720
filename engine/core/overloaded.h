// One visitor made of several lambdas, for std::visit over the engine's and the host's variants:
// std::visit(Overloaded{[](A) {...}, [](const auto&) {...}}, value).
#pragma once

namespace dud {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out: clang 14 does not deduce an aggregate's template arguments by itself.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace dud
