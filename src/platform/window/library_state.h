// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// Mesa's GL drivers keep memory for the whole run in their own static data,
// and are unloaded when SDL closes the display at exit: the memory then looks
// leaked, from a module that no longer exists, to the leak checker of the
// sanitizer builds. Keeping every loaded driver mapped until the process
// ends leaves that memory where the checker finds it, and a real leak of a
// driver named by its file. Called once a GL renderer exists.
void keepGlDriversLoaded();

} // namespace platform
