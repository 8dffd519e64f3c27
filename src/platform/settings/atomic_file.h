// SPDX-License-Identifier: MIT
#pragma once

// A file replaced whole or not at all: the bytes go to "<file>.new" in the
// same folder, which is fsync'd and renamed over the file; then the folder
// is fsync'd. A crash leaves either the old file or the new one. Whatever
// was at "<file>.new" before (a link planted there too) is removed, never
// written through.

#include <filesystem>
#include <string_view>

namespace platform {

// False, with errno's value in `error`, when the file could not be written
// (the temporary file is removed then).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, int& error);

// fsync of a folder, so that a rename in it is on disk; failures are ignored.
void syncFolder(const std::filesystem::path& folder);

} // namespace platform
