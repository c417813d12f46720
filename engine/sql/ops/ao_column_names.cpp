// Output column names: a column keeps its field name or alias, an unnamed one (an expression)
// gets "Expr" and a random number, and a name already used by an earlier column (ignoring case)
// gets "_1" appended, then the next digit ("_12", "_123", ...) until it is unique.
#include <string>

#include "engine/core/text.h"
#include "engine/sql/ops/ao_base.h"
#include "platform/os/random.h"

namespace dud {

namespace {

bool UsedBefore(const std::vector<std::string>& names, size_t count, const std::string& name) {
  for (size_t i = 0; i < count; ++i)
    if (AsciiEqualIgnoringCase(names[i], name)) return true;
  return false;
}

}  // namespace

void TDUDAO::MakeUniqueColumnNames() {
  std::vector<std::string> names;
  for (TDUDFieldLink& link : columns_) {
    if (link.ShownName().empty()) link.DisplayName = "Expr" + std::to_string(os::RandomBelow(1000000));
    names.push_back(link.ShownName());
  }
  for (size_t i = 1; i < names.size(); ++i) {
    if (!UsedBefore(names, i, names[i])) continue;
    std::string name = names[i] + "_";
    int digit = 1;
    do name += std::to_string(digit++);
    while (UsedBefore(names, i, name));
    names[i] = name;
    // The new name is an alias: the column stays findable by its field name too.
    columns_[i].DisplayName = name;
  }
}

}  // namespace dud
