#include "platform/db/application_exceptions.h"

#include <exception>
#include <iostream>
#include <utility>

namespace db {
namespace {

TApplicationExceptionHandler& Handler() {
  static TApplicationExceptionHandler handler;
  return handler;
}

void WriteToStandardError() {
  try {
    throw;
  } catch (const std::exception& e) {
    std::cerr << "Unhandled exception: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "Unhandled exception\n";
  }
}

}  // namespace

TApplicationExceptionHandler SetApplicationExceptionHandler(TApplicationExceptionHandler handler) {
  return std::exchange(Handler(), std::move(handler));
}

void HandleApplicationException() noexcept {
  try {
    if (Handler()) {
      Handler()();
    } else {
      WriteToStandardError();
    }
  } catch (...) {
    // A failing handler must not turn the handled exception into a new failure.
  }
}

}  // namespace db
