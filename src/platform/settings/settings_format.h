// SPDX-License-Identifier: MIT
#pragma once

// The values of one settings key and its subkeys, and their text form: the
// REGEDIT4 export format, so that a player can read, edit and compare the
// file by hand.
//
//     REGEDIT4
//
//     [HKEY_CURRENT_USER\Software\Orbelwick\TandrifelBrixfall]
//     "FULLSCREEN"=dword:00000001
//     "SCORENAME0"="Ann \"the Brave\""
//     "SCORENAME1"=hex(1):4a,f6,72,67,00
//     "PACK"=hex:01,02,03
//
//     [HKEY_CURRENT_USER\Software\Orbelwick\TandrifelBrixfall\Sub]
//
// Texts are 8-bit bytes. A string whose bytes are all printable ASCII is
// written in quotes, with \\ and \" as its only escapes. Any other string
// (a byte below 0x20, 0x7f or above, an inner zero) is written as hex(1):
// its bytes and the terminating zero, the form the registry editor itself
// uses for string values it cannot quote; it reads back byte-exact and keeps
// its string type. Value names cannot hold CR, LF or a zero byte and are
// written as they are, quoted with the same two escapes. Values of types the
// game does not use are kept as hex(n) with their type number. Long hex lists
// are wrapped with a trailing backslash, as the registry editor does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// One value as the registry keeps it: a type number and the raw bytes.
struct SettingsValue {
    enum Type : uint32_t {
        typeString = 1, // the bytes of the text and a terminating zero
        typeBinary = 3,
        typeDword = 4,  // four bytes, least significant first
    };

    uint32_t type = typeBinary;
    std::vector<uint8_t> data;

    static SettingsValue fromDword(uint32_t value);
    static SettingsValue fromString(std::string_view text);
    static SettingsValue fromBinary(std::vector<uint8_t> bytes);

    std::optional<uint32_t> dword() const;      // only for a dword of four bytes
    std::optional<std::string> string() const;  // only for a string: its bytes up to the first zero
    std::string bytesUpToZero() const;          // any type: the bytes before the first zero

    bool operator==(const SettingsValue&) const = default;
};

// True when a value or key name can be stored: no CR, LF or zero byte.
bool isValidSettingsName(std::string_view name);
// True for "" (the key itself) and for valid names joined by single backslashes.
bool isValidSubkeyPath(std::string_view path);
// ASCII case-insensitive equality, as the registry compares names.
bool settingsNamesEqual(std::string_view a, std::string_view b);

// A key with its subkeys. Keys and values keep the order in which they were
// first stored, and the letter case of their first storing; lookups ignore
// ASCII case. A subkey path names the keys below this one joined by
// backslashes; "" is the key itself, which always exists.
class SettingsTree {
public:
    using Values = std::vector<std::pair<std::string, SettingsValue>>;
    struct Key {
        std::string path;
        Values values;
        bool operator==(const Key&) const = default;
    };

    SettingsTree();

    const SettingsValue* find(std::string_view subkey, std::string_view name) const;   // null when absent
    bool hasKey(std::string_view subkey) const;
    void addKey(std::string_view subkey);                       // with every missing parent; needs a valid path
    void set(std::string_view subkey, std::string_view name, SettingsValue value); // makes the key when missing
    bool removeValue(std::string_view subkey, std::string_view name);   // true when there was one
    bool removeKey(std::string_view subkey);                    // with every key below it; never the key itself
    std::vector<std::string> subkeyNames(std::string_view subkey) const;   // the keys directly below, in order
    const std::vector<Key>& keys() const { return keys_; }      // keys()[0] is the key itself
    int valueCount() const;                                     // over every key

    bool operator==(const SettingsTree& o) const { return keys_ == o.keys_; }

private:
    // Lookups go through indexes by lower-cased name, so that reading a file
    // of many values (a damaged or hostile one) stays linear.
    using Index = std::unordered_map<std::string, size_t>;

    Key* findKey(std::string_view subkey);
    const Key* findKey(std::string_view subkey) const;
    size_t keyPosition(std::string_view subkey) const;          // npos when absent
    void reindexKeys();
    static void reindexValues(const Key& key, Index& index);

    std::vector<Key> keys_;
    Index keyIndex_;                                            // lower-cased path -> position in keys_
    std::vector<Index> valueIndex_;                             // per key: lower-cased name -> position in values
};

struct SettingsParse {
    SettingsTree tree;
    int damagedLines = 0; // unreadable lines, plus one each for a missing header and a cut-short end
    bool damaged() const { return damagedLines > 0; }
};

// Reads a file's text for the key `keyPath` (below HKEY_CURRENT_USER, for
// example "Software\Orbelwick\TandrifelBrixfall"). Never fails: whatever can
// be read is kept and the rest is counted as damage. A line cut short at the
// end is dropped, since its value may be cut too. Values outside any section
// of this key fill gaps in the key itself. An empty text is an empty key.
SettingsParse parseSettings(std::string_view text, std::string_view keyPath);

// The text that parseSettings reads back as exactly `tree`.
std::string formatSettings(const SettingsTree& tree, std::string_view keyPath);

} // namespace platform
