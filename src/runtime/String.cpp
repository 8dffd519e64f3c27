// SPDX-License-Identifier: MIT
#include "runtime/String.h"

#include "platform/system/locale.h"

#include <cstdio>
#include <cstring>

namespace lang {

// Keeps a NUL-terminated text with its length, in a buffer that is owned, borrowed or absent. A
// capacity of 0 means there is nothing to free or write into, so every writing path first gets a
// buffer of its own; an owned buffer has room for the length plus the terminator. Setters and
// assign overloads reach replaceBuffer, which drops the old text, while append goes through
// reserve, which keeps it. Both take the one lock shared by all strings around allocating and
// freeing; the characters and length are written outside it.
Object& stringLock()
{
    static Object lock;
    return lock;
}

namespace {

int countOf(const char* chars) { return chars ? static_cast<int>(std::strlen(chars)) : 0; }

} // namespace

String::String() = default;

String::String(const String& other)
    : String(other, 0)
{
}

String::String(const String& other, int minCapacity)
    : Object()
{
    length_ = other.length_;
    // The extra 1 is the terminator's. For a length of 3, a minimum of 0 gives 4 and a minimum of
    // 10 gives 10. Copying a borrowed text therefore yields an owned one.
    capacity_ = length_ + 1 > minCapacity ? length_ + 1 : minCapacity;
    chars_ = new char[static_cast<size_t>(capacity_)];
    std::memcpy(chars_, other.chars(), static_cast<size_t>(length_));
    chars_[length_] = '\0';
}

// The source is left with no buffer and capacity 0, so its destructor frees nothing. The base is
// built afresh because a reference count belongs to the object, not to its text.
String::String(String&& other) noexcept
    : Object()
    , chars_(std::exchange(other.chars_, nullptr))
    , capacity_(std::exchange(other.capacity_, 0))
    , length_(std::exchange(other.length_, 0))
{
}

String::String(const char* chars, bool borrow)
{
    if (!chars)
        return;
    length_ = countOf(chars);
    if (borrow) {
        chars_ = const_cast<char*>(chars); // never written: capacity 0 marks it as not ours
        return;
    }
    capacity_ = length_ + 1;
    chars_ = new char[static_cast<size_t>(capacity_)];
    std::memcpy(chars_, chars, static_cast<size_t>(length_) + 1);
}

String::String(const char* chars, int begin, int end)
{
    length_ = end - begin;
    capacity_ = length_ + 1;
    chars_ = new char[static_cast<size_t>(capacity_)];
    // An empty range copies nothing but still gets a one-byte buffer for the terminator.
    if (length_ > 0)
        std::memcpy(chars_, chars + begin, static_cast<size_t>(length_));
    chars_[length_] = '\0';
}

String::String(char c, int minCapacity)
{
    capacity_ = minCapacity > 2 ? minCapacity : 2;
    chars_ = new char[static_cast<size_t>(capacity_)];
    chars_[0] = c;
    chars_[1] = '\0';
    length_ = 1;
}

String::String(int32_t value) { setInt(value); }

String::String(double value)
{
    // The %g form with 9 significant digits, which also drops trailing zeros;
    // a whole number keeps its decimal point (100 reads "100.").
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    if (!std::strpbrk(buffer, ".eEn")) // n: inf and nan have no point to keep
        std::strcat(buffer, ".");
    assign(buffer);
}

String::~String()
{
    if (capacity_ > 0)
        delete[] chars_;
}

String& String::operator=(const String& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

String& String::operator=(String&& other) noexcept
{
    if (this != &other) {
        if (capacity_ > 0)
            delete[] chars_;
        chars_ = std::exchange(other.chars_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        length_ = std::exchange(other.length_, 0);
    }
    return *this;
}

String& String::operator=(const char* chars)
{
    assign(chars);
    return *this;
}

// Byte positions wrap after four, so later characters are ORed over earlier ones: "ab" gives 0x61
// | 0x6200 = 25185. Sign extension makes a byte of 0x80 or above also set all bits above its own
// position.
int32_t String::hashCode() const
{
    uint32_t hash = 0;
    int shift = 0;
    for (int i = 0; i < length_; ++i) {
        const auto extended = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(chars_[i])));
        hash |= extended << shift;
        shift = shift == 24 ? 0 : shift + 8;
    }
    return static_cast<int32_t>(hash);
}

bool String::equals(const Object* other) const
{
    // The class-name test must come first, since the static_cast is valid only for a String.
    return other && other->isInstanceOf("String") && static_cast<const String*>(other)->view() == view();
}

String String::toString() const { return String(*this); }

// The old text is lost and length_ is left stale, so the caller must save what it needs beforehand
// and then write the characters, terminator and length.
void String::replaceBuffer(int capacity)
{
    Synchronized guard(stringLock(), Synchronized::counted);
    if (capacity_ > 0)
        delete[] chars_;
    chars_ = new char[static_cast<size_t>(capacity)];
    capacity_ = capacity;
}

void String::setInt(int32_t value)
{
    // Digits of the magnitude, least significant first; the most negative
    // value is handled in 64 bits so that it keeps all eleven characters.
    char digits[12];
    int n = 0;
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0)
        digits[n++] = '-';
    if (!chars_ || capacity_ < n + 1)
        replaceBuffer(n + 1);
    // The digits were collected in reverse: -120 is stored as 0, 2, 1, '-' and read back from the
    // end.
    for (int i = 0; i < n; ++i)
        chars_[i] = digits[n - 1 - i];
    chars_[n] = '\0';
    length_ = n;
}

void String::setGrouped(int32_t value)
{
    if (value < 0) {
        assign("");
        return;
    }
    const char separator = platform::thousandsSeparator();
    // Filled from the end, so no reversal is needed. The largest value takes 10 digits, 3
    // separators and the terminator, 14 of the 20 bytes.
    char buffer[20];
    char* p = buffer + sizeof buffer;
    *--p = '\0';
    int written = 0;
    do {
        // Testing written > 0 keeps a separator from following the last digit; 1234 gets one only
        // after 4, 3 and 2 are placed.
        if (written > 0 && written % 3 == 0)
            *--p = separator;
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
        ++written;
    } while (value > 0);
    assign(p);
}

// The capacity must be at least length_ + 1, because the text is copied with its terminator. The
// old buffer is freed only after that copy.
void String::reserve(int capacity)
{
    char* fresh;
    {
        Synchronized guard(stringLock(), Synchronized::counted);
        fresh = new char[static_cast<size_t>(capacity)];
    }
    if (chars_)
        std::memcpy(fresh, chars_, static_cast<size_t>(length_) + 1);
    else
        fresh[0] = '\0';
    {
        Synchronized guard(stringLock(), Synchronized::counted);
        if (capacity_ > 0)
            delete[] chars_;
    }
    chars_ = fresh;
    capacity_ = capacity;
}

void String::assign(const String& other)
{
    if (this == &other) {
        if (capacity_ == 0 && chars_) // assigning a borrowed text to itself still gives it its own buffer
            assign(String(*this));
        return;
    }
    assign(other.chars(), other.length_);
}

void String::assign(const char* chars) { assign(chars ? chars : "", countOf(chars)); }

void String::assign(const char* chars, int count)
{
    // A borrowed text has capacity 0, so it always takes this branch and its characters are never
    // overwritten.
    if (!chars_ || capacity_ < count + 1) {
        // The source may live inside our own buffer (a substring of this).
        String keep;
        if (chars_ && chars >= chars_ && chars < chars_ + length_ + 1)
            keep = String(chars, 0, count);
        const char* source = keep.chars_ ? keep.chars_ : chars;
        replaceBuffer(count + 1);
        std::memcpy(chars_, source, static_cast<size_t>(count));
    } else {
        // memmove, because the source may be a later part of this same buffer. The capacity does
        // not shrink.
        std::memmove(chars_, chars, static_cast<size_t>(count));
    }
    chars_[count] = '\0';
    length_ = count;
}

void String::append(const char* chars) { append(chars, countOf(chars)); }

void String::append(const char* chars, int count)
{
    if (count <= 0)
        return;
    const int newLength = length_ + count;
    // Equality must grow too, as the terminator needs a byte: length 3 in capacity 4 plus one
    // character reserves 5.
    if (newLength >= capacity_) {
        // chars may point into our own buffer, which reserve frees.
        const bool inside = chars_ && chars >= chars_ && chars < chars_ + length_ + 1;
        const std::ptrdiff_t at = inside ? chars - chars_ : 0;
        reserve(newLength + 1);
        if (inside)
            chars = chars_ + at;
    }
    std::memmove(chars_ + length_, chars, static_cast<size_t>(count));
    length_ = newLength;
    chars_[length_] = '\0';
}

void String::append(const String& other)
{
    if (other.length_ == 0)
        return;
    // Appending a string to itself works: the count is passed by value and the pointer is rebased
    // if the buffer moves.
    append(other.chars_, other.length_);
}

void String::append(int32_t value) { append(String(value)); }

void String::append(char c)
{
    if (c != '\0')
        append(&c, 1);
}

String String::substring(int begin) const
{
    if (begin > length_)
        begin = length_;
    if (begin < 0)
        begin = 0;
    return String(chars(), begin, length_);
}

String String::substring(int begin, int end) const { return String(chars(), begin, end); }

bool String::startsWith(const char* prefix) const
{
    return view().starts_with(std::string_view(prefix ? prefix : ""));
}

bool String::endsWith(const char* suffix) const
{
    return view().ends_with(std::string_view(suffix ? suffix : ""));
}

int String::lastIndexOf(char c) const
{
    for (int i = length_; i-- > 0;)
        if (chars_[i] == c)
            return i;
    return -1;
}

String String::concat(const String& a, const String& b)
{
    // Sized for both parts, so the append does not reallocate: "ab" and "cde" get 6 bytes.
    String joined(a, a.length_ + b.length_ + 1);
    joined.append(b);
    return String(joined);
}

String String::concat(const String& a, const char* b)
{
    String joined(a, a.length_ + countOf(b) + 1);
    joined.append(b);
    return String(joined);
}

} // namespace lang
