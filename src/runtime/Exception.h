// SPDX-License-Identifier: MIT
#pragma once

// The one thrown type. It is thrown as a pointer to a new Exception
// (throw new Exception(...)); the catch site adopts it at once so that the
// release cannot be forgotten:
//
//     } catch (lang::Exception* raised) {
//         auto error = lang::adopt(raised);
//         ...
//     }

#include "runtime/String.h"

namespace lang {

// The fixed message texts.
namespace messages {
inline constexpr const char* indexOutOfRange = "Index out of range";     // reading or removing a Vector element
inline constexpr const char* indexOutOfBounds = "Index out of bounds";   // inserting into a Vector
inline constexpr const char* errorOpening = "Error Opening ";            // followed by the file's path
inline constexpr const char* fileError = "File error";
inline constexpr const char* invalidCharacterType = "Invalid character type";
} // namespace messages

class Exception : public Object {
    LANG_CLASS(Exception, Object)

    explicit Exception(const char* message)
        : message_(message)
    {
    }
    explicit Exception(const String& message)
        : message_(message)
    {
    }

    String toString() const override { return message_; }
    const String& message() const { return message_; }

private:
    String message_;
};

} // namespace lang
