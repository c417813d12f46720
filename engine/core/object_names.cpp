#include "engine/core/object_names.h"

#include <algorithm>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/table_definitions.h"
#include "platform/os/code_page.h"

namespace dud {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool IsPathSeparator(unsigned char c) { return c == '/' || c == '\\'; }

// Whether the stored form of a name fits and has none of the refused characters.
template <class Refused>
bool Allowed(const std::string& stored, Refused refused) {
  return !stored.empty() && stored.size() <= kMaxObjectNameLength && std::ranges::none_of(stored, refused);
}

// The name as a message shows it: cut to the length allowed, its control characters as '?'.
std::string Shown(const std::string& stored) {
  std::string shown = stored.substr(0, kMaxObjectNameLength);
  std::ranges::replace_if(shown, IsControl, '?');
  return os::Win1252ToUtf8(shown);
}

}  // namespace

void CheckNewTableName(std::string_view name) {
  const std::string stored = os::Utf8ToWin1252(name);
  if (!Allowed(stored, [](unsigned char c) { return IsControl(c) || IsPathSeparator(c); }))
    RaiseError(30997, Shown(stored));
}

void CheckNewObjectName(std::string_view kind, std::string_view name) {
  const std::string stored = os::Utf8ToWin1252(name);
  if (!Allowed(stored, IsControl)) RaiseError(30998, std::string(kind), Shown(stored));
}

}  // namespace dud
