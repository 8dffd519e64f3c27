// SPDX-License-Identifier: MIT
#pragma once

// The one text type: 8-bit characters in an owned buffer, or borrowed from a
// literal without copying. Appending grows the buffer to exactly the size
// needed; the texts are short (names, numbers, messages).

#include "runtime/Object.h"

#include <cstdint>
#include <string_view>

namespace lang {

class String : public Object {
    LANG_CLASS(String, Object)

    String();                                               // no buffer: reads as ""
    String(const String& other);                            // capacity = length + 1
    String(const String& other, int minCapacity);
    String(String&& other) noexcept;                        // takes the buffer over
    String(const char* chars, bool borrow = false);         // null gives ""; borrowed chars are never written or freed
    String(const char* chars, int begin, int end);          // chars[begin, end); the caller keeps 0 <= begin <= end <= its length
    String(char c, int minCapacity);                        // that one character
    explicit String(int32_t value);                         // setInt
    explicit String(double value);                          // 9 significant digits; 2.5 -> "2.5", 100 -> "100."
    ~String() override;

    String& operator=(const String& other);                 // assign
    String& operator=(String&& other) noexcept;
    String& operator=(const char* chars);                   // assign

    int32_t hashCode() const override;                      // OR of sign-extended bytes shifted 0, 8, 16, 24, 0, ...
    bool equals(const Object* other) const override;        // a String with the same bytes
    String toString() const override;                       // a copy

    const char* chars() const { return chars_ ? chars_ : ""; }
    int length() const { return length_; }
    int capacity() const { return capacity_; }              // 0: no buffer of its own (none, or borrowed)
    bool isEmpty() const { return length_ == 0; }
    std::string_view view() const { return { chars(), static_cast<size_t>(length_) }; }
    char operator[](int i) const { return chars()[i]; }
    bool operator==(const String& o) const { return view() == o.view(); }
    bool operator==(const char* o) const { return view() == std::string_view(o ? o : ""); }

    void setInt(int32_t value);                             // decimal, leading '-' when negative
    void setGrouped(int32_t value);                         // thousands separated; 0 -> "0"; negative -> ""
    void reserve(int capacity);                             // always reallocates; call only when the text will not fit
    void assign(const String& other);
    void assign(const char* chars);
    void assign(const char* chars, int count);
    void append(const char* chars);
    void append(const char* chars, int count);
    void append(const String& other);
    void append(int32_t value);
    void append(char c);                                    // '\0' appends nothing
    String substring(int begin) const;                      // begin is cut to the length
    String substring(int begin, int end) const;             // the caller keeps 0 <= begin <= end <= length
    bool startsWith(const char* prefix) const;
    bool endsWith(const char* suffix) const;
    int lastIndexOf(char c) const;                          // -1 when absent

    static String concat(const String& a, const String& b);
    static String concat(const String& a, const char* b);

private:
    void replaceBuffer(int capacity);                       // new buffer of that size; old one freed

    char* chars_ = nullptr;
    int capacity_ = 0;
    int length_ = 0;
};

// Held while a string frees its old buffer and allocates a new one.
Object& stringLock();

} // namespace lang
