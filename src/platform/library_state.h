// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// The platform's libraries keep some data for each thread that uses them
// (SDL: the last error text, the current GL context). For threads they did
// not start themselves they never free it; each such thread calls this as
// its last step. Harmless on a thread that kept nothing.
void releaseThreadState();

// Mesa's GL drivers keep memory for the whole run in their own static data,
// and are unloaded when SDL closes the display at exit: the memory then looks
// leaked, from a module that no longer exists, to the leak checker of the
// sanitizer builds. Keeping every loaded driver mapped until the process
// ends leaves that memory where the checker finds it, and a real leak of a
// driver named by its file. Called once a GL renderer exists.
void keepGlDriversLoaded();

} // namespace platform
