// SPDX-License-Identifier: MIT
#pragma once

// A small configurable scanner of words, numbers and quoted strings with
// line comments, reading one byte at a time from a stream. Every byte value
// has a class; by default bytes 33..255 make words, bytes 0..32 are
// whitespace, and only the carriage return (13) ends a line: a line feed is
// whitespace.

#include "resources/InputStream.h"
#include "runtime/String.h"

#include <cstdint>

namespace brix {

class StreamTokenizer final : public lang::Object {
    LANG_CLASS(StreamTokenizer, lang::Object)

    static constexpr int32_t TT_WORD = -4;
    static constexpr int32_t TT_NUMBER = -3;
    static constexpr int32_t TT_EOL = -2;
    static constexpr int32_t TT_EOF = -1;

    enum CharacterClass : uint8_t {
        Word = 0,
        Whitespace = 1,
        Numeric = 2,
        CommentStart = 3,
        Ordinary = 4,      // a token by itself
        EndOfLine = 5,
        Quote = 6,
    };

    explicit StreamTokenizer(lang::Ref<InputStream> stream);

    void eolIsSignificant(bool significant);             // ends of lines come back as TT_EOL, or are skipped
    void commentChar(int c);                             // the rest of the line after c is skipped
    void quoteChar(int c);                               // c opens and closes a string (any quote character closes)
    void ordinaryChar(int c);                            // c is a token by itself
    void parseNumbers();                                 // "0".."9", "." and "-" make numbers
    void setCharacterClass(int c, uint8_t characterClass); // stored as given; classes above 6 make nextToken throw

    // Reads the next token and returns its type (also in ttype): TT_WORD with
    // sval for a word or a quoted string, TT_NUMBER with nval, TT_EOL, TT_EOF,
    // or the byte value of an ordinary character. Throws "Invalid character
    // type" for a byte of a class above 6, and what the stream throws.
    int32_t nextToken();

    lang::String toString() const override;              // the token as text: the word, the number, "EOL", "EOF" or the character

    lang::String sval;                                   // the last word or quoted string
    double nval = 0;                                     // the last number
    int32_t ttype = 0;                                   // the last token's type

private:
    static constexpr int noLookahead = -2;

    int readByte()
    {
        const int c = stream_->read();
        return c < 0 ? -1 : (c & 0xFF);
    }

    bool eolIsSignificant_ = false;
    uint8_t classes_[256];
    int lookahead_ = noLookahead;                        // a byte 0..255, -1 for the end of input, or none
    lang::Ref<InputStream> stream_;
};

} // namespace brix
