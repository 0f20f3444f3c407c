#pragma once

// Large blocks of memory that are about to be filled in one go.

#include <cstddef>

namespace karben::os {

// Asks the system to back the block with huge pages where it can, so that
// a fresh block is faulted in 2 MB at a time instead of 4 KB at a time (a
// million items are 2,000 faults otherwise). Only whole huge pages inside
// the block are marked; elsewhere, or for a small block, nothing is done.
void AdviseFilledSoon(void* start, std::size_t bytes);

} // namespace karben::os
