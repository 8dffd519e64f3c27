// SPDX-License-Identifier: MIT
#include "platform/system/program_end.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__

// Waited for, so that the page hears of the end before the runtime stops
// answering the program's thread.
void noteProgramEnd(int status)
{
    MAIN_THREAD_EM_ASM({ if (Module.brixEnded) Module.brixEnded($0); }, status);
}

#else

void noteProgramEnd(int) { }

#endif

} // namespace platform
