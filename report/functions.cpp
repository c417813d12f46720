/*
 * Keeps the report's named constants as an ordered list of name-value pairs, searched without
 * regard to letter case. The list starts with the three standard constants, which Remove refuses
 * to delete.
 */
#include "report/functions.h"

#include <algorithm>
#include <stdexcept>

#include "engine/storage/text.h"

namespace rep {
namespace {

constexpr std::string_view kStandardNames[] = {"PAGENUMBER", "COLUMNNUMBER", "REPORTTITLE"};

}  // namespace

TRepFunctions::TRepFunctions() {
  entries_.push_back({"PAGENUMBER", int32_t{0}});
  entries_.push_back({"COLUMNNUMBER", int32_t{0}});
  entries_.push_back({"REPORTTITLE", std::string()});
}

int TRepFunctions::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (dud::AsciiEqualIgnoringCase(entries_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

void TRepFunctions::Set(std::string_view name, db::Variant value) {
  const int index = IndexOf(name);
  if (index >= 0) {
    // An existing constant keeps the spelling it was first added with; only its value changes.
    entries_[index].value = std::move(value);
  } else {
    // New names go to the end of the list, so Count grows by one.
    entries_.push_back({std::string(name), std::move(value)});
  }
}

db::Variant TRepFunctions::Value(std::string_view name) const {
  const int index = IndexOf(name);
  // An unknown name gives a null variant rather than an error.
  return index >= 0 ? entries_[index].value : db::Variant(db::Null{});
}

void TRepFunctions::Remove(std::string_view name) {
  for (const std::string_view standard : kStandardNames) {
    // Standard names are matched in any letter case, so lower-case pagenumber is refused too.
    if (dud::AsciiEqualIgnoringCase(standard, name)) throw std::invalid_argument("the constant " + std::string(name) + " is built in");
  }
  // Removing an unknown name does nothing.
  std::erase_if(entries_, [name](const Entry& entry) { return dud::AsciiEqualIgnoringCase(entry.name, name); });
}

}  // namespace rep
