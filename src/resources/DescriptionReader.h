// SPDX-License-Identifier: MIT
#pragma once

// The reading rules of the game's data description over a StreamTokenizer:
// ";" starts a comment that runs to the end of the line, the double quote
// makes strings, numbers are parsed, and ends of lines are not significant.

#include "resources/StreamTokenizer.h"

namespace brix {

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

    bool atEnd() const { return tokenizer_->ttype == StreamTokenizer::TT_EOF; } // the last token read was the end of input
    StreamTokenizer& tokenizer() { return *tokenizer_; }

private:
    lang::Ref<StreamTokenizer> tokenizer_;
};

} // namespace brix
