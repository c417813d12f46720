// Names of fields, parameters and indexes: compared ignoring ASCII letter case, and lists of them
// separated by ';'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db {

bool SameName(std::string_view a, std::string_view b);

// "Ordernr; LIJNNUMMER" -> {"Ordernr", "LIJNNUMMER"}; blanks around names are dropped and empty
// entries skipped.
std::vector<std::string> SplitNames(std::string_view list);

}  // namespace db
