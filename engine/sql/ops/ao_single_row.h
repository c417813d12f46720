// TDUDAOSingleRow: one row without columns, the source of a SELECT that names no table
// (`SELECT 1 + 1`): its select list is evaluated once. A WHERE condition, which can only test
// constants and subqueries here, comes down to it and leaves no row when it does not hold.
#pragma once

#include <string>

#include "engine/sql/ops/ao_base.h"

namespace dud {

class TDUDAOSingleRow : public TDUDAO {
 public:
  using TDUDAO::TDUDAO;

  void StreamFirst() override { eof_ = !PassesFilter(); }
  void StreamNext() override { eof_ = true; }
  bool StreamEof() override { return eof_; }
  int64_t StreamRecordCount() override { return PassesFilter() ? 1 : 0; }

 protected:
  std::string PlanStep() const override { return "one row, no table"; }

 private:
  bool eof_ = false;
};

}  // namespace dud
