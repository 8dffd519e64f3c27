// SPDX-License-Identifier: MIT
#include "resources/StreamTokenizer.h"

#include "runtime/Exception.h"

#include <string>

namespace brix {

// Splits a byte stream into tokens by looking up each byte in a table of 256 classes. The
// constructor fills the table with defaults and the setters change it, normally before the first
// nextToken. nextToken skips whitespace and comments, lets the class of the first byte left choose
// the kind of token, and leaves the result in ttype with sval or nval, which toString reads. Words
// and numbers end only at a byte that is not theirs; it waits in lookahead_ for the next call.
StreamTokenizer::StreamTokenizer(lang::Ref<InputStream> stream)
    : stream_(std::move(stream))
{
    for (int c = 0; c < 256; ++c)
        classes_[c] = c <= 32 ? Whitespace : Word;
    // Must follow the loop, which has just made 13 whitespace.
    classes_[int { '\r' }] = EndOfLine;
}

void StreamTokenizer::eolIsSignificant(bool significant) { eolIsSignificant_ = significant; }
void StreamTokenizer::commentChar(int c) { setCharacterClass(c, CommentStart); }
void StreamTokenizer::quoteChar(int c) { setCharacterClass(c, Quote); }
void StreamTokenizer::ordinaryChar(int c) { setCharacterClass(c, Ordinary); }

void StreamTokenizer::parseNumbers()
{
    for (int c = '0'; c <= '9'; ++c)
        classes_[c] = Numeric;
    classes_[int { '.' }] = Numeric;
    classes_[int { '-' }] = Numeric;
}

void StreamTokenizer::setCharacterClass(int c, uint8_t characterClass)
{
    if (c >= 0 && c < 256)
        classes_[c] = characterClass;
}

int32_t StreamTokenizer::nextToken()
{
    // The waiting byte is kept raw and classed only now, so a class changed between two calls
    // applies to it too.
    int c = lookahead_ == noLookahead ? readByte() : lookahead_;
    lookahead_ = noLookahead;

    for (;;) {
        if (c < 0) {
            // Keeps the end in place: later calls return TT_EOF again without reading the stream.
            lookahead_ = -1;
            return ttype = TT_EOF;
        }
        const uint8_t cls = classes_[c];
        if (cls == CommentStart) {
            // Stops on the end-of-line byte without consuming it, so the loop still reports it as
            // TT_EOL when line ends are significant.
            do
                c = readByte();
            while (c >= 0 && classes_[c] != EndOfLine);
        } else if (cls == Whitespace || (cls == EndOfLine && !eolIsSignificant_)) {
            c = readByte();
        } else {
            break;
        }
    }

    // Texts are gathered here and handed to sval once, so that a long word
    // costs one copy rather than a reallocation per byte.
    std::string text;
    switch (classes_[c]) {
    case Word:
        // Numeric bytes continue a word but cannot start one: after parseNumbers, "a2" is one
        // word, while "2a" is the number 2 and then the word "a".
        do {
            text.push_back(static_cast<char>(c));
            c = readByte();
        } while (c >= 0 && (classes_[c] == Word || classes_[c] == Numeric));
        lookahead_ = c;
        sval.assign(text.data(), static_cast<int>(text.size()));
        return ttype = TT_WORD;

    case Numeric: {
        double value = 0;
        int64_t digits = 0;
        int64_t decimalPosition = -1;
        bool negative = false;
        do {
            if (c == '-')
                negative = true;
            else if (c == '.')
                decimalPosition = digits;
            else {
                value = value * 10 + (c - '0');
                ++digits;
            }
            c = readByte();
        } while (c >= 0 && classes_[c] == Numeric);
        lookahead_ = c;
        // The digits were gathered as a whole number, so each one after the point scales by a
        // tenth: "-1.25" gives value 125, digits 3 and decimalPosition 1, hence two steps to about
        // 1.25, then the sign.
        if (decimalPosition >= 0)
            for (int64_t k = digits - decimalPosition; k > 0; --k)
                value *= 0.1;
        nval = negative ? -value : value;
        return ttype = TT_NUMBER;
    }

    case Quote:
        // Only the quote class matters in here; comment and end-of-line bytes are plain text. If
        // the input ends first, the text so far still comes back as a word.
        for (c = readByte(); c >= 0 && classes_[c] != Quote; c = readByte())
            text.push_back(static_cast<char>(c));
        if (c < 0)
            lookahead_ = -1;
        // A NUL cannot live inside a String's text; it is dropped as String::append drops it.
        std::erase(text, '\0');
        sval.assign(text.data(), static_cast<int>(text.size()));
        return ttype = TT_WORD;

    case Ordinary:
        return ttype = c;

    case EndOfLine:
        return ttype = TT_EOL;

    default:
        throw new lang::Exception(lang::messages::invalidCharacterType);
    }
}

lang::String StreamTokenizer::toString() const
{
    switch (ttype) {
    case TT_WORD:
        return sval;
    case TT_NUMBER:
        return lang::String(nval);
    case TT_EOL:
        return lang::String("EOL");
    case TT_EOF:
        return lang::String("EOF");
    default:
        return lang::String(static_cast<char>(ttype), 2);
    }
}

} // namespace brix
