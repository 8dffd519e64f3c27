// SPDX-License-Identifier: MIT
#include "platform/settings/settings_format.h"

#include <algorithm>

namespace platform {

namespace {

// Turns registry-export text into a SettingsTree and back. parseSettings hands the text to a
// Parser, which splits it into lines and walks them once: a section line picks the subkey, the
// value lines after it are stored there, and unreadable lines are counted instead of stopping the
// read. formatSettings walks the tree's keys in order and writes each value as a dword, a quoted
// text or a hex list. The tree holds its keys in a vector with two indexes of positions beside it,
// so a change to the vector must reach the indexes before the next lookup.
constexpr std::string_view header = "REGEDIT4";
constexpr std::string_view hive = "HKEY_CURRENT_USER\\";
constexpr size_t hexWrapColumn = 76;

// Folds A to Z only and ignores the locale; bytes from 0x80 up pass unchanged. The indexes and
// settingsNamesEqual both rely on it, so they agree on which names are the same.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// The form a name is indexed by.
std::string lowered(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && settingsNamesEqual(text.substr(0, prefix.size()), prefix);
}

bool isPrintableAscii(uint8_t c) { return c >= 0x20 && c < 0x7f; }

// The carriage return counts as blank so that a file saved with CR LF line ends reads the same.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lowerAscii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// 1 to `maxDigits` hex digits making up all of `s`.
std::optional<uint32_t> parseHexNumber(std::string_view s, size_t maxDigits)
{
    // The callers allow 2 digits for a byte and 8 for a 32-bit number, so the sum below cannot
    // overflow; a limit above 8 would let it.
    if (s.empty() || s.size() > maxDigits)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : s) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    return value;
}

// A quoted text at the start of `s` with \\ and \" as its escapes. On success
// `s` is left just after the closing quote.
std::optional<std::string> takeQuoted(std::string_view& s)
{
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == '\0')
            return std::nullopt;
        if (c == '\\') {
            // A backslash before any other character, or at the end of the text, makes the whole
            // text unreadable; it is not kept as a plain backslash.
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                return std::nullopt;
            // Stepping over the escaped character here keeps an escaped quote from being taken for
            // the closing one.
            out.push_back(s[++i]);
            continue;
        }
        out.push_back(c);
    }
    return std::nullopt; // no closing quote
}

// The inverse of takeQuoted. It escapes but does not check: a zero byte in `text` would not read
// back and a line feed would split the line, so callers pass valid names or texts that passed
// quotable.
void appendQuoted(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (char c : text) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

bool quotable(const SettingsValue& value)
{
    // The test for empty data must come before back(), which needs at least one byte. A string
    // without its terminating zero goes out as hex, since quoting would add a zero it never had.
    if (value.type != SettingsValue::typeString || value.data.empty() || value.data.back() != 0)
        return false;
    return std::all_of(value.data.begin(), value.data.end() - 1, isPrintableAscii);
}

void appendHex(std::string& out, const std::vector<uint8_t>& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    // Counting from the last line feed includes the name and the "hex:" already written on this
    // line.
    size_t lineStart = out.rfind('\n') + 1; // npos + 1 == 0
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
            // Room is needed for two digits and the comma or backslash after them. A continuation
            // line starts with 2 spaces and takes 3 characters a byte: after 24 bytes it has 74,
            // and 74 + 3 exceeds 76, so it wraps there.
            if (out.size() - lineStart + 3 > hexWrapColumn) {
                out.append("\\\n  ");
                // The two spaces of indentation belong to the new line's width.
                lineStart = out.size() - 2;
            }
        }
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
}

// The form follows from the bytes as well as the type: a dword that is not four bytes long, or a
// string that cannot be quoted, falls through to the hex form with its type number, so nothing is
// lost.
void appendValue(std::string& out, const std::string& name, const SettingsValue& value)
{
    if (name.empty())
        out.push_back('@');
    else
        appendQuoted(out, name);
    out.push_back('=');
    if (const auto dword = value.dword()) {
        static constexpr char digits[] = "0123456789abcdef";
        out.append("dword:");
        for (int shift = 28; shift >= 0; shift -= 4)
            out.push_back(digits[(*dword >> shift) & 15]);
    } else if (quotable(value)) {
        appendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1));
    } else {
        if (value.type == SettingsValue::typeBinary) {
            out.append("hex:");
        } else {
            static constexpr char digits[] = "0123456789abcdef";
            std::string type;
            // Builds the type number from its lowest digit up, without leading zeros: 0x1a gives
            // "a", then "1a". The test for an empty text makes type 0 come out as "0".
            for (uint32_t t = value.type; t != 0 || type.empty(); t >>= 4)
                type.insert(type.begin(), digits[t & 15]);
            out.append("hex(").append(type).append("):");
        }
        appendHex(out, value.data);
    }
    out.push_back('\n');
}

// Splits a text into lines. A last line without its line feed is not
// returned; `cutShort` tells whether there was one.
std::vector<std::string_view> splitLines(std::string_view text, bool& cutShort)
{
    std::vector<std::string_view> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            break;
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    // For "a\nb" the loop returns "a" and stops with `begin` at the b, so the text counts as cut
    // short; for "a\n" `begin` reaches the end and it does not.
    cutShort = begin < text.size();
    return lines;
}

// Reads one text, once: `lines_` holds views into the text given to the constructor, which must
// outlive the parser, and run() moves the result out.
class Parser {
public:
    Parser(std::string_view text, std::string_view keyPath)
        : root_(std::string(hive) + std::string(keyPath))
    {
        bool cutShort = false;
        lines_ = splitLines(text, cutShort);
        if (cutShort)
            ++result_.damagedLines;
    }

    // The loop index is shared with value(), which advances it past the continuation lines of a
    // hex list, so those are not read again as lines of their own.
    SettingsParse run()
    {
        size_t i = 0;
        // A byte-order mark is harmless; a missing header is damage, but the
        // lines below may still be good.
        std::string_view first = lines_.empty() ? std::string_view() : lines_[0];
        if (first.substr(0, 3) == "\xEF\xBB\xBF")
            first.remove_prefix(3);
        // Without the header `i` stays 0, so the first line is also tried as a section or a value.
        if (trimmed(first) == header)
            i = 1;
        else
            ++result_.damagedLines;

        for (; i < lines_.size(); ++i) {
            const std::string_view line = trimmed(lines_[i]);
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[')
                section(line);
            else if (!value(line, i))
                ++result_.damagedLines;
        }
        return std::move(result_);
    }

private:
    void section(std::string_view line)
    {
        // Cleared first, so that values under an unreadable header, or under another key's, do not
        // land in the section before it.
        inSection_ = false;
        if (line.back() == ']' && line.find('\0') == std::string_view::npos) {
            const std::string_view path = line.substr(1, line.size() - 2);
            if (startsWithIgnoringCase(path, root_)) {
                std::string_view rest = path.substr(root_.size());
                // What follows the root must be nothing or a backslash and a valid path; otherwise
                // a key whose name merely begins with this key's name would match. The size test
                // refuses a lone trailing backslash, which isValidSubkeyPath would accept as the
                // empty path.
                if (rest.empty() || (rest.front() == '\\' && isValidSubkeyPath(rest.substr(1)) && rest.size() > 1)) {
                    subkey_ = std::string(rest.empty() ? rest : rest.substr(1));
                    // Added even if no value follows, so that a key without values survives a
                    // write and a read.
                    result_.tree.addKey(subkey_);
                    inSection_ = true;
                    return;
                }
            }
        }
        ++result_.damagedLines;
    }

    // One value line, and its continuation lines when it is a wrapped hex
    // list; `i` moves past those.
    bool value(std::string_view line, size_t& i)
    {
        std::string name;
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else {
            auto quoted = takeQuoted(line);
            if (!quoted || !isValidSettingsName(*quoted))
                return false;
            name = std::move(*quoted);
        }
        line = trimmed(line);
        if (line.empty() || line.front() != '=')
            return false;
        line = trimmed(line.substr(1));

        std::optional<SettingsValue> parsed;
        if (line.starts_with('"')) {
            auto text = takeQuoted(line);
            // Only blanks may follow the closing quote; anything else makes the line damaged.
            if (text && trimmed(line).empty())
                parsed = SettingsValue::fromString(*text);
        } else if (startsWithIgnoringCase(line, "dword:")) {
            if (auto number = parseHexNumber(line.substr(6), 8))
                parsed = SettingsValue::fromDword(*number);
        } else if (startsWithIgnoringCase(line, "hex")) {
            parsed = hexValue(line.substr(3), i);
        }
        if (!parsed)
            return false;

        // In a section the last of several equal names wins. Outside one a value is stored only if
        // the name is still free, and a later line in the key's own section can still replace it.
        if (inSection_) {
            result_.tree.set(subkey_, name, std::move(*parsed));
            return true;
        }
        // Out of place (no header above it, or under a damaged one): most
        // likely a value of the key itself, so it fills a gap there.
        if (!result_.tree.find("", name))
            result_.tree.set("", name, std::move(*parsed));
        // False although the value may have been kept: the line still counts as damage.
        return false;
    }

    // After "hex": either ":" or "(n):", then the byte list.
    std::optional<SettingsValue> hexValue(std::string_view s, size_t& i)
    {
        // A new value has the binary type, which is what a plain "hex:" means; only "(n)" changes
        // it.
        SettingsValue value;
        if (s.starts_with('(')) {
            const size_t close = s.find(')');
            if (close == std::string_view::npos)
                return std::nullopt;
            const auto type = parseHexNumber(s.substr(1, close - 1), 8);
            if (!type)
                return std::nullopt;
            value.type = *type;
            s.remove_prefix(close + 1);
        }
        if (!s.starts_with(':'))
            return std::nullopt;
        s.remove_prefix(1);

        std::string list(s);
        // Joins the wrapped lines before any byte is read. `i` stays advanced even when the list
        // proves unreadable, so a bad list counts as one damaged line, not one for each line it
        // covers.
        while (!list.empty() && list.back() == '\\') {
            list.pop_back();
            if (i + 1 >= lines_.size())
                return std::nullopt; // the list goes on past the end
            list.append(trimmed(lines_[++i]));
        }
        std::string_view rest = trimmed(list);
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            // An empty piece is refused by parseHexNumber, so "01,,02" makes the whole value
            // unreadable.
            const auto byte = parseHexNumber(trimmed(rest.substr(0, comma)), 2);
            if (!byte)
                return std::nullopt;
            value.data.push_back(static_cast<uint8_t>(*byte));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
            // Tested here because the loop would otherwise end on the empty rest and accept "01,"
            // as a full list.
            if (trimmed(rest).empty())
                return std::nullopt; // a trailing comma
        }
        return value;
    }

    std::string root_;
    std::vector<std::string_view> lines_;
    SettingsParse result_;
    bool inSection_ = false;
    std::string subkey_;
};

} // namespace

SettingsValue SettingsValue::fromDword(uint32_t value)
{
    // For example 0x12345678 is stored as 78 56 34 12, whatever the machine's byte order.
    return { typeDword,
        { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24) } };
}

SettingsValue SettingsValue::fromString(std::string_view text)
{
    SettingsValue value { typeString, std::vector<uint8_t>(text.begin(), text.end()) };
    value.data.push_back(0);
    return value;
}

SettingsValue SettingsValue::fromBinary(std::vector<uint8_t> bytes) { return { typeBinary, std::move(bytes) }; }

std::optional<uint32_t> SettingsValue::dword() const
{
    if (type != typeDword || data.size() != 4)
        return std::nullopt;
    // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of
    // 0x80 or more would not fit.
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16
        | static_cast<uint32_t>(data[3]) << 24;
}

std::optional<std::string> SettingsValue::string() const
{
    if (type != typeString)
        return std::nullopt;
    return bytesUpToZero();
}

std::string SettingsValue::bytesUpToZero() const
{
    const auto end = std::find(data.begin(), data.end(), uint8_t { 0 });
    return std::string(data.begin(), end);
}

bool isValidSettingsName(std::string_view name)
{
    // The length is given because a view made from the literal alone would end at its zero byte
    // and leave that out of the search.
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool isValidSubkeyPath(std::string_view path)
{
    if (path.empty())
        return true;
    size_t begin = 0;
    for (;;) {
        const size_t end = path.find('\\', begin);
        // On the last part `end` is npos and substr cuts the oversized count to what is left. For
        // "a\" that part is empty, so a trailing backslash is refused, as is a leading or a
        // doubled one.
        const std::string_view part = path.substr(begin, end - begin);
        if (part.empty() || !isValidSettingsName(part))
            return false;
        if (end == std::string_view::npos)
            return true;
        begin = end + 1;
    }
}

bool settingsNamesEqual(std::string_view a, std::string_view b)
{
    // The sizes must be compared first: std::equal reads as many characters of `b` as `a` has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

SettingsTree::SettingsTree()
{
    // The empty path at position 0 is the key itself; removeKey refuses that path, so it stays
    // there.
    keys_.push_back({});
    reindexKeys();
}

// Needed after keys are erased, since the positions of those behind them shift. `valueIndex_` must
// keep one entry per key, in the order of `keys_`.
void SettingsTree::reindexKeys()
{
    keyIndex_.clear();
    valueIndex_.assign(keys_.size(), {});
    for (size_t i = 0; i < keys_.size(); ++i) {
        keyIndex_.emplace(lowered(keys_[i].path), i);
        reindexValues(keys_[i], valueIndex_[i]);
    }
}

void SettingsTree::reindexValues(const Key& key, Index& index)
{
    index.clear();
    for (size_t i = 0; i < key.values.size(); ++i)
        index.emplace(lowered(key.values[i].first), i);
}

size_t SettingsTree::keyPosition(std::string_view subkey) const
{
    const auto found = keyIndex_.find(lowered(subkey));
    return found == keyIndex_.end() ? std::string::npos : found->second;
}

SettingsTree::Key* SettingsTree::findKey(std::string_view subkey)
{
    const size_t at = keyPosition(subkey);
    return at == std::string::npos ? nullptr : &keys_[at];
}

const SettingsTree::Key* SettingsTree::findKey(std::string_view subkey) const
{
    return const_cast<SettingsTree*>(this)->findKey(subkey);
}

const SettingsValue* SettingsTree::find(std::string_view subkey, std::string_view name) const
{
    const size_t key = keyPosition(subkey);
    if (key == std::string::npos)
        return nullptr;
    const auto found = valueIndex_[key].find(lowered(name));
    return found == valueIndex_[key].end() ? nullptr : &keys_[key].values[found->second].second;
}

bool SettingsTree::hasKey(std::string_view subkey) const { return keyPosition(subkey) != std::string::npos; }

void SettingsTree::addKey(std::string_view subkey)
{
    if (subkey.empty() || hasKey(subkey))
        return;
    // Parents are added first: "A\B\C" on an empty tree stores "A", then "A\B", then itself. The
    // recursion ends at a key that exists or at a path without a backslash.
    const size_t slash = subkey.rfind('\\');
    if (slash != std::string_view::npos)
        addKey(subkey.substr(0, slash));
    keys_.push_back({ std::string(subkey), {} });
    keyIndex_.emplace(lowered(subkey), keys_.size() - 1);
    valueIndex_.emplace_back();
}

void SettingsTree::set(std::string_view subkey, std::string_view name, SettingsValue value)
{
    addKey(subkey);
    const size_t key = keyPosition(subkey);
    // Taken only after addKey, which may grow `keys_` and move its elements.
    Values& values = keys_[key].values;
    // One emplace both looks up and inserts: a new name gets the position its value is about to
    // take, while a known name yields its old position and keeps its first spelling.
    const auto [found, added] = valueIndex_[key].emplace(lowered(name), values.size());
    if (added)
        values.emplace_back(std::string(name), std::move(value));
    else
        values[found->second].second = std::move(value);
}

bool SettingsTree::removeValue(std::string_view subkey, std::string_view name)
{
    const size_t key = keyPosition(subkey);
    if (key == std::string::npos)
        return false;
    const auto found = valueIndex_[key].find(lowered(name));
    if (found == valueIndex_[key].end())
        return false;
    keys_[key].values.erase(keys_[key].values.begin() + static_cast<std::ptrdiff_t>(found->second));
    // The values behind the erased one have moved down by one, so this key's index is rebuilt; the
    // other keys are untouched.
    reindexValues(keys_[key], valueIndex_[key]);
    return true;
}

bool SettingsTree::removeKey(std::string_view subkey)
{
    if (subkey.empty() || !hasKey(subkey))
        return false;
    // The backslash limits the match to keys below: removing "A" takes "A\B" but leaves "AB".
    const std::string below = std::string(subkey) + '\\';
    std::erase_if(keys_, [&](const Key& key) {
        return settingsNamesEqual(key.path, subkey) || startsWithIgnoringCase(key.path, below);
    });
    reindexKeys();
    return true;
}

std::vector<std::string> SettingsTree::subkeyNames(std::string_view subkey) const
{
    std::vector<std::string> names;
    const std::string prefix = subkey.empty() ? std::string() : std::string(subkey) + '\\';
    for (const auto& key : keys_) {
        if (key.path.empty() || !startsWithIgnoringCase(key.path, prefix))
            continue;
        const std::string_view rest = std::string_view(key.path).substr(prefix.size());
        // A further backslash means a deeper key: below "A", "A\B" gives "B" and "A\B\C" is
        // skipped. An absent key gives an empty list.
        if (!rest.empty() && rest.find('\\') == std::string_view::npos)
            names.emplace_back(rest);
    }
    return names;
}

int SettingsTree::valueCount() const
{
    size_t count = 0;
    for (const auto& key : keys_)
        count += key.values.size();
    return static_cast<int>(count);
}

SettingsParse parseSettings(std::string_view text, std::string_view keyPath)
{
    // Without this an empty text would be counted as damaged for its missing header.
    if (text.empty())
        return {};
    return Parser(text, keyPath).run();
}

std::string formatSettings(const SettingsTree& tree, std::string_view keyPath)
{
    std::string out;
    out.append(header).append("\n\n");
    // Every key gets a section, even one without values, and a parent stands before the keys below
    // it, so reading the text back adds the keys in the same order, which the tree's equality
    // depends on.
    for (const auto& key : tree.keys()) {
        out.append("[").append(hive).append(keyPath);
        if (!key.path.empty())
            out.append("\\").append(key.path);
        out.append("]\n");
        for (const auto& [name, value] : key.values)
            appendValue(out, name, value);
        out.push_back('\n');
    }
    return out;
}

} // namespace platform
