// SPDX-License-Identifier: MIT
#include "shell/Class.h"
#include "shell/FullscreenMode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace brix;
using platform::DisplayMode;

namespace {

// Tests two separate things: which display mode preferredFullscreenMode picks from a list, and how
// Class finds factories by name. For the first, each table row lists modes built with mode(),
// whose defaults let a row state only what matters to it; the pick for 640 by 480 is compared by
// value with the mode at the expected index. The second works through scopes: a FactoryClass can
// be found from its construction until its block ends, and the registry exists only while one is
// alive.
DisplayMode mode(int bits, bool grayscale = false, bool interlaced = false, int width = 640, int height = 480)
{
    return { width, height, bits, 60, grayscale, interlaced };
}

TEST(FullscreenMode, FollowsThePreferenceRules)
{
    struct Case {
        const char* what;
        std::vector<DisplayMode> modes;
        // Matched by value, so a mode listed here fails wherever an equal one stands in modes.
        std::vector<DisplayMode> failingTest;
        int expectedIndex;      // into modes; -1 for none
    } cases[] = {
        { "32 bits over 16 and 24", { mode(16), mode(24), mode(32) }, {}, 2 },
        { "32 bits first stays", { mode(32), mode(16), mode(24) }, {}, 0 },
        { "16 over 24", { mode(24), mode(16) }, {}, 1 },
        { "16 first is kept against 24", { mode(16), mode(24) }, {}, 0 },
        { "ties go to the earlier mode", { mode(32), mode(32) }, {}, 0 },
        { "only the frame's size counts", { mode(32, false, false, 800, 600), mode(16) }, {}, 1 },
        { "at least 15 bits", { mode(8), mode(15) }, {}, 1 },
        { "a failing test excludes a mode", { mode(16), mode(32) }, { mode(32) }, 0 },
        { "grayscale never replaces colour", { mode(24), mode(32, true) }, {}, 0 },
        { "interlaced never replaces progressive", { mode(24), mode(32, false, true) }, {}, 0 },
        { "grayscale may be replaced", { mode(24, true), mode(32) }, {}, 1 },
        { "nothing of that size", { mode(32, false, false, 1024, 768) }, {}, -1 },
        { "no modes at all", {}, {}, -1 },
    };
    for (const Case& c : cases) {
        const auto passes = [&](const DisplayMode& m) {
            for (const DisplayMode& f : c.failingTest) {
                if (f == m)
                    return false;
            }
            return true;
        };
        const auto best = preferredFullscreenMode(c.modes, 640, 480, passes);
        if (c.expectedIndex < 0) {
            EXPECT_FALSE(best) << c.what;
        } else {
            // An assertion that stops the test, because best is dereferenced next.
            ASSERT_TRUE(best) << c.what;
            EXPECT_EQ(*best, c.modes[static_cast<size_t>(c.expectedIndex)]) << c.what;
        }
    }
}

class Thing : public lang::Object {
    LANG_CLASS(Thing, Object)
};

TEST(ClassRegistry, MakesInstancesByNameAndLivesAsLongAsItsClasses)
{
    // Holds only while no other FactoryClass is alive in the test program, so a static one linked
    // in would break this.
    EXPECT_FALSE(Class::hasRegistry());
    {
        FactoryClass thing({ "Thing", [] { return lang::Ref<lang::Object>(lang::make<Thing>()); } });
        Class* found = Class::forName("Thing");
        // Compares addresses: the lookup gives back the registered object itself.
        ASSERT_EQ(found, &thing);
        EXPECT_EQ(found->getName(), "Thing");
        auto made = found->newInstance();
        ASSERT_TRUE(made);
        EXPECT_TRUE(made->isInstanceOf("Thing"));
        // The caller holds the only reference; neither the class nor the registry keeps one.
        EXPECT_EQ(made->refCount(), 1);
        EXPECT_EQ(Class::forName("Other"), nullptr);
    }
    EXPECT_FALSE(Class::hasRegistry());
    {
        // The null factory does no harm because newInstance is not called on this one.
        FactoryClass again({ "Other", nullptr });
        EXPECT_TRUE(Class::hasRegistry());
        // The earlier entry went with its scope, and a new registry does not bring it back.
        EXPECT_EQ(Class::forName("Thing"), nullptr);
        EXPECT_EQ(Class::forName("Other"), &again);
    }
    EXPECT_FALSE(Class::hasRegistry());
}

} // namespace
