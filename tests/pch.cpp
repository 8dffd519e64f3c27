// SPDX-License-Identifier: MIT
// Holds the precompiled GoogleTest headers the test programs share.
