// Read locks over a whole operator tree, all or nothing, as a query takes them before it runs.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/sql/ops/ao_base.h"

namespace dud {

// Opens every base table of the tree (20225 when one cannot be opened), then tries to lock them
// all for reading: a refused attempt releases the locks it took (20226 when a release fails) and
// is followed by another after `pause(100)`; after 900 attempts 20225 is raised. An error while
// locking releases what was taken before it passes on.
void LockTreeForReading(TDUDAO& root, const std::function<void(uint32_t milliseconds)>& pause);
void LockTreeForReading(TDUDAO& root);
// Releases the read locks after the tree has run (20227 when a release fails).
void UnlockTreeAfterReading(TDUDAO& root);

}  // namespace dud
