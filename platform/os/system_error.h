// The operating system's description of an error number, as it appears in the engine's file
// error messages ("ErrorCode:%d. ErrorMessage: %s").
#pragma once

#include <string>

namespace os {

std::string SystemErrorText(int error);

}  // namespace os
