// TDUDAOSQLTopRowCount: its input's rows, limited by TOP: at most `count` rows, from row `first`
// on (1-based; negative means 1). Its input is ordered before the copy when it carries a sort
// order, so TOP keeps the first rows in that order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/sql/ops/ao_base.h"

namespace dud {

class TDUDAOSQLTopRowCount : public TDUDAO {
 public:
  TDUDAOSQLTopRowCount(std::unique_ptr<TDUDAO> input, int64_t count, int64_t first = -1);

  void StreamFirst() override { Input()->First(); }
  void StreamNext() override { Input()->Next(); }
  bool StreamEof() override { return Input()->Eof(); }
  int64_t StreamRecordCount() override { return Input()->RecordCount(); }

 protected:
  std::string PlanStep() const override { return "top " + std::to_string(count_); }

 private:
  int64_t count_;
};

}  // namespace dud
