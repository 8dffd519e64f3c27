// SPDX-License-Identifier: MIT
#include "shell/Event.h"

#include "platform/system/clock.h"
#include "platform/window/keys.h"
#include "shell/Component.h"

#include <atomic>

namespace brix {

namespace {
// Never null, so now() calls it unchecked; atomic, so it can be swapped while another thread reads
// it.
std::atomic<Event::TickSource> tickSource { &platform::tickCount };
} // namespace

int32_t Event::specialKeyFor(int virtualKey)
{
    switch (virtualKey) {
    case platform::vk::left:
    case platform::vk::up:
    case platform::vk::right:
    case platform::vk::down:
    case platform::vk::f1:
    case platform::vk::f1 + 1:
    case platform::vk::f1 + 2:
        // F2, one past F1's code 112, gives 113 + 1000 = 1113, matching the header's constant.
        return virtualKey + 1000;
    default:
        return 0;
    }
}

Event::Event(int32_t kind, Component* from)
    : id(kind)
    , source(from)
    , target(from)
{
}

uint32_t Event::now()
{
    return tickSource.load()();
}

Event::TickSource Event::setTickSource(TickSource source)
{
    // Null selects the platform clock; passing the returned source back later undoes the swap.
    return tickSource.exchange(source ? source : &platform::tickCount);
}

} // namespace brix
