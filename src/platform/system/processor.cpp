// SPDX-License-Identifier: MIT
#include "platform/system/processor.h"

namespace platform {

bool processorHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    // __builtin_cpu_supports needs the feature table filled, which the
    // runtime does only at its own start: a static of ours may come first.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace platform
