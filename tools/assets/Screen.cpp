// SPDX-License-Identifier: MIT
#include "Screen.h"

namespace brix::assets {

const Screen& screen()
{
    static const Screen theScreen;
    return theScreen;
}

} // namespace brix::assets
