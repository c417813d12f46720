/*
 * Name comparison that folds only the ASCII letters a to z, and splitting of ';'-separated name
 * lists into trimmed, non-empty names.
 */
#include "platform/db/names.h"

namespace db {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

std::vector<std::string> SplitNames(std::string_view list) {
  std::vector<std::string> names;
  size_t start = 0;
  // The '<=' allows one more pass for the text after the last ';'. For example, "a;" yields "a"
  // and then an empty entry that is skipped, and start ends past the size.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view name = list.substr(start, end - start);
    const size_t first = name.find_first_not_of(' ');
    if (first != std::string_view::npos) names.emplace_back(name.substr(first, name.find_last_not_of(' ') + 1 - first));
    start = end + 1;
  }
  return names;
}

}  // namespace db
