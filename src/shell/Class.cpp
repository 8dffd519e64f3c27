// SPDX-License-Identifier: MIT
#include "shell/Class.h"

#include "runtime/Hashtable.h"

#include <mutex>

namespace brix {

namespace {

// Only the static set-up makes classes, before any other thread exists; the
// lock keeps a late one (a test, a tool) just as safe.
std::mutex registryMutex;
lang::Ref<lang::Hashtable> registry;

} // namespace

Class::Class(const char* name)
    : name_(name)
{
    std::lock_guard lock(registryMutex);
    if (!registry)
        registry = lang::make<lang::Hashtable>();
    registry->put(&name_, this);
}

Class::~Class()
{
    std::lock_guard lock(registryMutex);
    if (!registry)
        return;
    registry->remove(&name_);
    if (registry->size() == 0)
        registry = nullptr;
}

Class* Class::forName(const lang::String& name)
{
    std::lock_guard lock(registryMutex);
    return registry ? registry->getAs<Class>(&name) : nullptr;
}

bool Class::hasRegistry()
{
    std::lock_guard lock(registryMutex);
    return registry != nullptr;
}

} // namespace brix
