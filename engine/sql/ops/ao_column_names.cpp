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

std::string UniqueColumnName(const std::vector<std::string>& used, size_t count, const std::string& name) {
  if (!UsedBefore(used, count, name)) return name;
  std::string unique = name + "_";
  int digit = 1;
  do unique += std::to_string(digit++);
  while (UsedBefore(used, count, unique));
  return unique;
}

void TDUDAO::MakeUniqueColumnNames() {
  std::vector<std::string> names;
  for (TDUDFieldLink& link : columns_) {
    if (link.ShownName().empty()) link.DisplayName = "Expr" + std::to_string(os::RandomBelow(1000000));
    names.push_back(link.ShownName());
  }
  for (size_t i = 1; i < names.size(); ++i) {
    const std::string unique = UniqueColumnName(names, i, names[i]);
    if (unique == names[i]) continue;
    names[i] = unique;
    // The new name is an alias: the column stays findable by its field name too.
    columns_[i].DisplayName = unique;
    columns_[i].Renamed = true;
  }
}

void TDUDAO::ShowColumnsAs(const std::vector<int>& order, const std::vector<TDUDColumnName>& names) {
  SetVisibleColumns(order);
  for (size_t k = 0; k < order.size(); ++k) {
    TDUDFieldLink& link = columns_[static_cast<size_t>(order[k])];
    link.ColumnName = names[k].Column;
    link.DisplayName = names[k].Alias;
    link.Renamed = !names[k].Alias.empty();
  }
}

}  // namespace dud
