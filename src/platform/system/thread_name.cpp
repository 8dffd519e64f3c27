// SPDX-License-Identifier: MIT
#include "platform/system/thread_name.h"

#include <pthread.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/threading.h>
#endif

#include <string>

namespace platform {

void nameCurrentThread(const char* name)
{
    // The kernel keeps 15 characters and refuses longer names outright.
    const std::string kept = std::string(name).substr(0, 15);
#ifdef __EMSCRIPTEN__
    // The browser's tools show this name for the thread's worker.
    emscripten_set_thread_name(pthread_self(), kept.c_str());
#else
    pthread_setname_np(pthread_self(), kept.c_str());
#endif
}

} // namespace platform
