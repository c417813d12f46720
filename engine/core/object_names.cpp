#include "engine/core/object_names.h"

#include <algorithm>
#include <string>

#include "engine/core/errors.h"
#include "platform/os/code_page.h"

namespace dud {
namespace {

constexpr size_t kMaxTableNameLength = 255;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool Refused(unsigned char c) { return IsControl(c) || c == '/' || c == '\\'; }

}  // namespace

void CheckNewTableName(std::string_view name) {
  const std::string stored = os::Utf8ToWin1252(name);
  const bool fits = !stored.empty() && stored.size() <= kMaxTableNameLength;
  if (fits && std::ranges::none_of(stored, Refused)) return;
  // The message shows the name cut to the length allowed, with its control characters as '?'.
  std::string shown = stored.substr(0, kMaxTableNameLength);
  std::ranges::replace_if(shown, IsControl, '?');
  RaiseError(30997, os::Win1252ToUtf8(shown));
}

}  // namespace dud
