// TDUDAOUnion: UNION, EXCEPT or INTERSECT of two inputs, over paired columns: by position, or by
// name with CORRESPONDING (the listed names, or every name both inputs show). A result column
// takes the left column's name and type and the larger of the two sizes. UNION ALL yields the
// left rows, then the right ones. The other operations sort both inputs on the paired columns
// (columns of types that cannot be compared are left out of the pairing) and merge them:
// - UNION: the smaller of the two current rows, right rows equal to the left one passed over;
// - INTERSECT: each left row that meets an equal right row; with ALL an equal right row is
//   used up by the left row it meets, so a row shows as often as on the side where it is rarer;
// - EXCEPT: each left row without an equal right row; with ALL an equal right row cancels one
//   left row.
// Without ALL the operator is DISTINCT, so its result holds every row once.
#pragma once

#include <memory>
#include <vector>

#include "engine/sql/ops/ao_base.h"
#include "engine/sql/ops/ao_fields.h"

namespace dud {

enum TDUDSetOperation { soUnion = 1, soExcept = 2, soIntersect = 3 };

class TDUDAOUnion : public TDUDAO {
 public:
  // `kind` is a TDUDSetOperation (10336 otherwise). Pairing by position needs equally many
  // visible columns (10338); a CORRESPONDING list names columns both inputs show (10329); a
  // pairing without columns raises 10339.
  TDUDAOUnion(std::unique_ptr<TDUDAO> left, std::unique_ptr<TDUDAO> right, int kind, bool all,
              bool corresponding, const TDUDFields& correspondingColumns);

  void StreamFirst() override;
  void StreamNext() override { Advance(); }
  bool StreamEof() override { return current_ == nullptr; }
  int64_t StreamRecordCount() override;

 protected:
  void InputOpened() override;
  void ReadStreamColumn(TDUDVariant& value, int column) override;
  std::string PlanStep() const override;

 private:
  void PairByPosition();
  void PairByName(const TDUDFields& names);
  void PairCommonNames();
  // Keeps the pairs whose types can be ordered, when rows are compared.
  void DropUncomparablePairs();
  void AddResultColumns();
  bool Merges() const { return kind_ != soUnion || !all_; }

  // Moves to the next output row; none at the end.
  void Advance();
  // -1, 0 or 1 for the two inputs' current rows (10335 when they cannot be compared).
  int CompareCurrentRows();

  int kind_;
  bool all_;
  std::vector<int> leftColumns_, rightColumns_;
  // The input the current output row comes from; none at the end.
  TDUDAO* current_ = nullptr;
  // Inputs to move before looking for the next row.
  bool moveLeft_ = false, moveRight_ = false;
  std::vector<TDUDVariant> leftValues_, rightValues_;
};

}  // namespace dud
