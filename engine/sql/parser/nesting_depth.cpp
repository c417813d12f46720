/*
 * Counts per thread the nesting levels and chain links held by live guard objects. Each object
 * adds in its constructor or Lengthen and subtracts in its destructor, and raises 30995 or 30996
 * past the limits.
 */
#include "engine/sql/parser/nesting_depth.h"

#include "engine/core/errors.h"

namespace dud {
namespace {

thread_local int depth = 0;
thread_local int chained = 0;

}  // namespace

TDUDNestingDepth::TDUDNestingDepth(const TToken& at, int levels) : levels_(levels) {
  if (depth + levels > kMaxNestingDepth) RaiseError(30995, kMaxNestingDepth, at.Line, at.Column);
  depth += levels;
}

TDUDNestingDepth::~TDUDNestingDepth() { depth -= levels_; }

TDUDChainLength::~TDUDChainLength() { chained -= links_; }

void TDUDChainLength::Lengthen(const TToken& at) {
  if (chained >= kMaxChainLength) RaiseError(30996, kMaxChainLength, at.Line, at.Column);
  ++chained;
  ++links_;
}

}  // namespace dud
