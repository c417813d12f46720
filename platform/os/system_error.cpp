#include "platform/os/system_error.h"

#include <cstring>

namespace os {

std::string SystemErrorText(int error) {
  char buffer[256];
  // The GNU strerror_r returns either the buffer or a static text.
  return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace os
