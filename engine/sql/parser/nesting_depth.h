// How deep the readers of SQL text (statements, expressions, dataset filters) have gone on this
// thread, so that text nested without bound is refused with a coded error that says where, instead
// of running the thread out of stack:
// - nesting levels: parentheses, function arguments, CASE, subqueries and derived tables. A
//   subquery costs kSubqueryLevels levels, as its statement takes that much more stack to read and
//   to build. Past kMaxNestingDepth: 30995.
// - chain links: the operators that build left-nested trees (OR, '*' and '/', set operations,
//   joins): each link is one level deeper in the tree that building, evaluating and freeing
//   recurse through, at a small cost in stack each. Past kMaxChainLength: 30996.
// Both count for the whole thread (a subquery's statement reads its own expressions). Within both
// limits, reading, building, running and freeing a statement fits a 2 MB stack even in a build with
// the address sanitizer, whose frames are several times those of a release build.
#pragma once

#include "engine/sql/lexer/lexer.h"

namespace dud {

inline constexpr int kMaxNestingDepth = 256;
inline constexpr int kSubqueryLevels = 4;
inline constexpr int kMaxChainLength = 2048;

// `levels` nesting levels at `at`, for as long as the object lives.
class TDUDNestingDepth {
 public:
  explicit TDUDNestingDepth(const TToken& at, int levels = 1);
  ~TDUDNestingDepth();
  TDUDNestingDepth(const TDUDNestingDepth&) = delete;
  TDUDNestingDepth& operator=(const TDUDNestingDepth&) = delete;

 private:
  int levels_;
};

// The links of one chain, for as long as the object lives.
class TDUDChainLength {
 public:
  TDUDChainLength() = default;
  ~TDUDChainLength();
  TDUDChainLength(const TDUDChainLength&) = delete;
  TDUDChainLength& operator=(const TDUDChainLength&) = delete;

  // One link more, at `at`.
  void Lengthen(const TToken& at);

 private:
  int links_ = 0;
};

}  // namespace dud
