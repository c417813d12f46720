// The application's exception handler: where the framework sends an exception that must not end
// the operation it met, such as one thrown by an OnFilterRecord handler while records are read
// (the record's accept value stands as the handler left it, and reading goes on). The application
// installs its receiver once (the till: its general error display); until then such an exception
// is written to the standard error stream. The handler runs inside the catch block, so it may
// rethrow the current exception to look at it; whatever it throws itself is dropped.
#pragma once

#include <functional>

namespace db {

using TApplicationExceptionHandler = std::function<void()>;

// Installs the handler (an empty one restores the standard error stream) and returns the previous.
TApplicationExceptionHandler SetApplicationExceptionHandler(TApplicationExceptionHandler handler);

// Call inside a catch block: hands the current exception to the application's handler.
void HandleApplicationException() noexcept;

}  // namespace db
