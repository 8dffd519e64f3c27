// SPDX-License-Identifier: MIT
#include "platform/system/thread_name.h"

#include <pthread.h>

#include <string>

namespace platform {

void nameCurrentThread(const char* name)
{
    // The kernel keeps 15 characters and refuses longer names outright.
    const std::string kept = std::string(name).substr(0, 15);
    pthread_setname_np(pthread_self(), kept.c_str());
}

} // namespace platform
