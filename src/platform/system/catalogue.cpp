// SPDX-License-Identifier: MIT
#include "platform/system/catalogue.h"
#include "platform/system/regular_file.h"

#include <cctype>
#include <cstring>
#include <sstream>

namespace platform {

namespace {

// Far more than the game's words will ever need.
constexpr size_t maxCatalogueSize = 16u << 20;

// A Plural-Forms expression: C's operators on n and unsigned numbers.
class Rule {
public:
    // Keeps only a view of the text, so the string behind it must outlive the object. pluralIndex
    // builds one, evaluates it once and drops it.
    Rule(std::string_view text, unsigned long n)
        : text_(text)
        , n_(n)
    {
    }

    // Parsing and computing happen in one pass, and the result counts only when the whole text was
    // used up: "n != 1 x" gives false because the cursor stops at the "x".
    bool evaluate(unsigned long& out)
    {
        out = ternary();
        skipSpace();
        return ok_ && at_ == text_.size();
    }

private:
    void skipSpace()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }
    // Moves past the token only on a match, but skips leading blanks either way, so after a failed
    // take the cursor stands on the next visible character.
    bool take(std::string_view token)
    {
        skipSpace();
        if (text_.substr(at_, token.size()) != token)
            return false;
        // "<" is not "<=", "!" is not "!=".
        if (token.size() == 1 && (token == "<" || token == ">" || token == "!" || token == "=")
            && at_ + 1 < text_.size() && text_[at_ + 1] == '=')
            return false;
        at_ += token.size();
        return true;
    }
    // Each level first calls the next tighter one, down to unary, which gives C's precedence. The
    // branches call ternary again, so choices nest to the right: "n==1 ? 0 : n==2 ? 1 : 2" with n
    // = 2 takes the second choice and gives 1.
    unsigned long ternary()
    {
        const unsigned long condition = orExpr();
        if (!take("?"))
            return condition;
        // Both branches are parsed whatever the condition, to move the cursor past them; a
        // division by zero in the branch not chosen therefore still fails the rule.
        const unsigned long yes = ternary();
        if (!take(":"))
            ok_ = false;
        const unsigned long no = ternary();
        return condition ? yes : no;
    }
    unsigned long orExpr()
    {
        unsigned long value = andExpr();
        while (take("||")) {
            // Read before the "||" is applied: inside it, short-circuiting would skip the call and
            // leave the right side unparsed.
            const unsigned long right = andExpr();
            value = value || right;
        }
        return value;
    }
    unsigned long andExpr()
    {
        unsigned long value = equality();
        while (take("&&")) {
            const unsigned long right = equality();
            value = value && right;
        }
        return value;
    }
    unsigned long equality()
    {
        unsigned long value = relation();
        for (;;) {
            if (take("=="))
                value = value == relation();
            else if (take("!="))
                value = value != relation();
            else
                return value;
        }
    }
    unsigned long relation()
    {
        unsigned long value = sum();
        for (;;) {
            if (take("<="))
                value = value <= sum();
            else if (take(">="))
                value = value >= sum();
            else if (take("<"))
                value = value < sum();
            else if (take(">"))
                value = value > sum();
            else
                return value;
        }
    }
    unsigned long sum()
    {
        // Arithmetic is unsigned and wraps: "n-2" with n = 1 is a huge number, not -1.
        unsigned long value = product();
        for (;;) {
            if (take("+"))
                value += product();
            else if (take("-"))
                value -= product();
            else
                return value;
        }
    }
    unsigned long product()
    {
        unsigned long value = unary();
        for (;;) {
            if (take("*")) {
                value *= unary();
            } else if (take("/") || take("%")) {
                // take has just stepped past the operator, so it is the character before the
                // cursor.
                const bool divide = text_[at_ - 1] == '/';
                const unsigned long right = unary();
                // Fails the rule instead of dividing, which would be undefined; pluralIndex then
                // answers 0.
                if (right == 0) {
                    ok_ = false;
                    return 0;
                }
                value = divide ? value / right : value % right;
            } else {
                return value;
            }
        }
    }
    unsigned long unary()
    {
        // Binds tighter than any two-sided operator, as in C: "!n == 1" compares !n with 1.
        if (take("!"))
            return !unary();
        skipSpace();
        if (take("(")) {
            const unsigned long value = ternary();
            if (!take(")"))
                ok_ = false;
            return value;
        }
        if (at_ < text_.size() && text_[at_] == 'n') {
            ++at_;
            return n_;
        }
        if (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            unsigned long value = 0;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
                value = value * 10 + static_cast<unsigned long>(text_[at_++] - '0');
            return value;
        }
        // Nothing here starts an operand. The cursor stays put, and ok_ is never set back to true,
        // so evaluate returns false.
        ok_ = false;
        return 0;
    }

    std::string_view text_;
    unsigned long n_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Copies the four bytes because an offset in the file need not be aligned for a uint32_t. The
// caller must have checked that they lie inside the buffer.
uint32_t word(const std::string& bytes, size_t at, bool swapped)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return swapped ? __builtin_bswap32(value) : value;
}

} // namespace

// The rule is parsed afresh on each call. "n != 1" gives 0 for n = 1 and 1 for n = 5.
unsigned long Catalogue::pluralIndex(std::string_view rule, unsigned long n)
{
    unsigned long index = 0;
    return Rule(rule, n).evaluate(index) ? index : 0;
}

bool Catalogue::load(const std::string& path)
{
    RegularFile file = RegularFile::open(path);
    std::string bytes;
    bool truncated = false;
    if (!file.isOpen() || !file.readAll(bytes, maxCatalogueSize, &truncated) || truncated)
        return false;
    return loadBytes(std::move(bytes));
}

bool Catalogue::loadBytes(std::string bytes)
{
    messages_.clear();
    bytes_ = std::move(bytes);
    // The header is seven 32-bit words; the ones read below, at 0, 8, 12 and 16, all lie within
    // it.
    if (bytes_.size() < 28)
        return false;
    uint32_t magic = 0;
    std::memcpy(&magic, bytes_.data(), 4);
    // The magic number with its bytes reversed means the file was written in the other byte order,
    // so every later word is swapped.
    const bool swapped = magic == 0xde120495u;
    if (!swapped && magic != 0x950412deu)
        return false;
    const uint32_t count = word(bytes_, 8, swapped);
    const uint32_t originals = word(bytes_, 12, swapped);
    const uint32_t translations = word(bytes_, 16, swapped);
    // Copies out text i of a table whose entries are 8 bytes, length first and then offset: with
    // the table at 28, entry 2 starts at 44 and its offset is at 48.
    const auto string = [&](uint32_t table, uint32_t i, std::string& out) {
        const size_t entry = static_cast<size_t>(table) + 8 * static_cast<size_t>(i);
        if (entry + 8 > bytes_.size())
            return false;
        const uint32_t length = word(bytes_, entry, swapped);
        const uint32_t offset = word(bytes_, entry + 4, swapped);
        if (static_cast<size_t>(offset) + length > bytes_.size())
            return false;
        out.assign(bytes_, offset, length);
        return true;
    };
    for (uint32_t i = 0; i < count; ++i) {
        std::string original, translation;
        if (!string(originals, i, original) || !string(translations, i, translation)) {
            // One bad entry rejects the whole catalogue, so lookups never see half of its
            // messages.
            messages_.clear();
            return false;
        }
        // A plural entry's original is "one\0many", so it is filed under "one"; the translation
        // keeps its NULs, which findPlural needs.
        const std::string key = original.substr(0, original.find('\0'));
        if (key.empty()) {
            // The header: its Plural-Forms rule.
            const size_t at = translation.find("plural=");
            // "nplurals=" before it does not match, having an "s" ahead of the "=". "plural=n !=
            // 1;" yields "n != 1"; a header without a rule leaves the current one.
            if (at != std::string::npos)
                pluralRule_ = translation.substr(at + 7, translation.find_first_of(";\n", at) - at - 7);
            continue;
        }
        messages_[key] = std::move(translation);
    }
    return true;
}

// The pointer is into messages_, so it holds only until the next load. An empty translation counts
// as none; for a plural entry the text ends at the first NUL, which gives form 0.
const char* Catalogue::find(std::string_view message) const
{
    const auto it = messages_.find(message);
    return it == messages_.end() || it->second.empty() ? nullptr : it->second.c_str();
}

const char* Catalogue::findPlural(std::string_view one, unsigned long n) const
{
    const auto it = messages_.find(one);
    if (it == messages_.end())
        return nullptr;
    // The forms follow each other, each ended by a NUL.
    const std::string& forms = it->second;
    size_t at = 0;
    // Steps over one NUL per form: in "a\0b\0c", form 2 moves the position from 0 to 2 to 4, at
    // "c". An index beyond the forms present gives null.
    for (unsigned long form = pluralIndex(pluralRule_, n); form > 0; --form) {
        at = forms.find('\0', at);
        if (at == std::string::npos)
            return nullptr;
        ++at;
    }
    // The position equals the size when the form reached is the last and empty, which also counts
    // as no translation.
    return at < forms.size() ? forms.c_str() + at : nullptr;
}

} // namespace platform
