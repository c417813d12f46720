// Raising of file errors that more than one operation of this layer reports.
#pragma once

#include <string_view>

namespace os {

// "Cannot create file: ..." with the error number and the system's text for it.
[[noreturn]] void RaiseCreateFailure(std::string_view name, int error);

}  // namespace os
