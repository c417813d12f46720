// The report's named constants that expressions can use. "PAGENUMBER", "COLUMNNUMBER" and
// "REPORTTITLE" are always there; a report run keeps them current. Names ignore letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/variant.h"

namespace rep {

class TRepFunctions {
 public:
  TRepFunctions();

  // Adds the constant or changes its value.
  void Set(std::string_view name, db::Variant value);
  // Null for an unknown name.
  db::Variant Value(std::string_view name) const;
  bool Contains(std::string_view name) const { return IndexOf(name) >= 0; }
  // Removes a constant; the three standard ones stay (std::invalid_argument).
  void Remove(std::string_view name);
  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    std::string name;
    db::Variant value;
  };
  // -1 for an unknown name.
  int IndexOf(std::string_view name) const;

  std::vector<Entry> entries_;
};

}  // namespace rep
