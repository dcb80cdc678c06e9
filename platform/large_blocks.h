// glibc raises its threshold for giving a block its own mapping to the size of each such block freed,
// so after a long text or a large picture has come and gone the next ones are carved from the heap,
// which then keeps their room: a hostile clipboard would leave the program bigger and bigger.
#pragma once

#include <malloc.h>

namespace kv {

// Blocks of 128 KiB and more (the default) keep their own mappings, given back whole when freed.
inline void give_large_blocks_back() { mallopt(M_MMAP_THRESHOLD, 128 * 1024); }

}  // namespace kv
