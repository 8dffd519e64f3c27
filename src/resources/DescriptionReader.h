// SPDX-License-Identifier: MIT
#pragma once

// The reading rules of the game's data description over a StreamTokenizer:
// ";" starts a comment that runs to the end of the line, the double quote
// makes strings, numbers are parsed, and ends of lines are not significant.

#include "resources/StreamTokenizer.h"

#include <string>
#include <vector>

namespace brix {

// The four counted lists of a data description: image names, sound names,
// layout numbers and texts, each a count n followed by n entries.
struct Description {
    std::vector<lang::String> images;
    std::vector<lang::String> sounds;
    std::vector<int32_t> numbers;
    std::vector<lang::String> texts;

    // The text the reader reads back as these lists (names and texts must
    // hold no double quote): for tests and fuzzers that damage a description.
    std::string toText() const;
};

class DescriptionReader {
public:
    explicit DescriptionReader(lang::Ref<InputStream> stream);   // configures a tokenizer over the stream

    // The next token as a count or number: a number token truncated toward
    // zero (held to the 32-bit range), 0 for a token of any other kind. The
    // token is consumed either way.
    int32_t readNumber();

    // The next token as a text: a word or a quoted string, "" for a token of
    // any other kind (a number, the end of input). The token is consumed.
    lang::String readText();

    // The four lists, in order. A count may claim more entries than the text
    // holds: a list ends with the text, so a damaged count costs nothing.
    // What the stream throws goes on to the caller, with the lists holding
    // what was read before.
    void readAll(Description& into);

    bool atEnd() const { return tokenizer_->ttype == StreamTokenizer::TT_EOF; } // the last token read was the end of input
    StreamTokenizer& tokenizer() { return *tokenizer_; }

private:
    lang::NonNullRef<StreamTokenizer> tokenizer_;
};

} // namespace brix
