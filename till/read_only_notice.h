// The engine opens a database file it cannot write read-only instead of refusing it. A till on such
// a file would start and fail at the first sale, so it says so at start-up, and why.
#pragma once

#include <optional>
#include <string>

namespace dud {
class TDUDDatabase;
}

namespace till {

// A Dutch message when `database` is connected read-only; nullopt when it is writable or closed.
std::optional<std::string> ReadOnlyNotice(const dud::TDUDDatabase& database);

}  // namespace till
