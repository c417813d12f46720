/*
 * Raises the engine's create-file error carrying the name, the error number and the system's text.
 */
#include "platform/os/file_errors.h"

#include "engine/core/errors.h"
#include "platform/os/system_error.h"

namespace os {

void RaiseCreateFailure(std::string_view name, int error) {
  dud::RaiseError(30361, name, error, SystemErrorText(error));
}

}  // namespace os
