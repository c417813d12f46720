/*
 * Filters another index list into this one, dropping the temporary indexes.
 */
#include "engine/dataset/adv_index_defs.h"

namespace dud {

void TDUDAdvIndexDefs::AssignPermanent(const TDUDAdvIndexDefs& other) {
  // The list is built aside and moved in at the end, so assigning a list to itself still reads the
  // original.
  TDUDAdvIndexDefs copy;
  for (int i = 0; i < other.Count(); ++i) {
    const TDUDAdvIndexDef& index = other.Item(i);
    if (index.Temporary || AsciiUpperCase(index.Name).find("TEMPORARY") != std::string::npos) continue;
    copy.Add(std::make_unique<TDUDAdvIndexDef>(index));
  }
  *this = std::move(copy);
}

}  // namespace dud
