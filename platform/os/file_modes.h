// How a file is opened: what this opener does with it and what it lets other openers do.
// The numeric values are the engine's mode codes; other values are refused when opening.
#pragma once

#include <cstdint>

namespace os {

// Linux can only attach shared locks to a readable descriptor, so Write opens the descriptor
// for reading too (the file must be readable); towards other openers it counts as a writer only.
enum class FileAccess : int32_t { Read = 0, ReadWrite = 1, Write = 2 };

// Exclusive: no other opener at all. DenyNone: others may read and write. DenyWrite: others may
// only read (and this opener refuses to start while someone has the file open for writing).
enum class FileShare : int32_t { Exclusive = 0, DenyNone = 1, DenyWrite = 2 };

}  // namespace os
