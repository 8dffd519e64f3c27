// SPDX-License-Identifier: MIT
#pragma once

// Named classes that can make instances of themselves: a process-wide
// registry from class name to Class. The registry exists while at least one
// Class does; the last one to go takes it along.
//
// A library registers its classes by handing ClassEntry values to the static
// set-up (shell/StaticSetup.h), which makes one Class for each, in order.

#include "runtime/Object.h"
#include "runtime/String.h"

#include <functional>

namespace brix {

class Class : public lang::Object {
    LANG_CLASS(Class, Object)

    explicit Class(const char* name);                  // enters the registry under the name
    ~Class() override;                                 // leaves it; the last one releases it

    const lang::String& getName() const { return name_; }
    virtual lang::Ref<lang::Object> newInstance() const = 0;   // a new object the caller owns

    static Class* forName(const lang::String& name);   // no reference added; null when unknown
    static bool hasRegistry();                         // for tests of the registry's lifetime

private:
    lang::String name_;
};

// A class as a library describes it: its name and how to make one.
struct ClassEntry {
    const char* name;
    std::function<lang::Ref<lang::Object>()> make;
};

// The Class of a ClassEntry.
class FactoryClass final : public Class {
public:
    explicit FactoryClass(const ClassEntry& entry)
        : Class(entry.name)
        , make_(entry.make)
    {
    }
    lang::Ref<lang::Object> newInstance() const override { return make_ ? make_() : nullptr; }

private:
    std::function<lang::Ref<lang::Object>()> make_;
};

} // namespace brix
