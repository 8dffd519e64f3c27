// SPDX-License-Identifier: MIT
#include "resources/DescriptionReader.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace brix {

// Turns description text into four counted lists and back. The constructor sets the tokenizer's
// rules; readAll then pulls counts and entries through readNumber and readText, each taking one
// token, so the order of calls decides what a token means. toText writes the same order.
DescriptionReader::DescriptionReader(lang::Ref<InputStream> stream)
    : tokenizer_(lang::makeNonNull<StreamTokenizer>(std::move(stream)))
{
    tokenizer_->eolIsSignificant(false);
    tokenizer_->commentChar(';');
    tokenizer_->quoteChar('"');
    tokenizer_->parseNumbers();
}

int32_t DescriptionReader::readNumber()
{
    if (tokenizer_->nextToken() != StreamTokenizer::TT_NUMBER)
        return 0;
    const double value = std::trunc(tokenizer_->nval);
    if (std::isnan(value))
        return 0;
    // Limits are tested before the cast, since converting an out-of-range double to int32_t is
    // undefined.
    if (value <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

lang::String DescriptionReader::readText()
{
    if (tokenizer_->nextToken() != StreamTokenizer::TT_WORD)
        return {};
    return tokenizer_->sval;
}

void DescriptionReader::readAll(Description& into)
{
    // A zero or negative count reads no entries.
    auto readNames = [&](std::vector<lang::String>& list) {
        const int32_t count = readNumber();
        for (int32_t i = 0; i < count; ++i) {
            lang::String name = readText();
            // Checked after the read, because an empty text can also come from a token of another
            // kind. A count of 5 with two names left keeps two.
            if (atEnd())
                break;
            list.push_back(std::move(name));
        }
    };
    readNames(into.images);
    readNames(into.sounds);
    const int32_t count = readNumber();
    for (int32_t i = 0; i < count; ++i) {
        // A stored 0 and the end of input both read as 0; atEnd tells them apart.
        const int32_t number = readNumber();
        if (atEnd())
            break;
        into.numbers.push_back(number);
    }
    readNames(into.texts);
}

std::string Description::toText() const
{
    std::string text;
    auto names = [&](const std::vector<lang::String>& list) {
        text += std::to_string(list.size()) + "\r\n";
        for (const lang::String& name : list) {
            text += '"';
            text += std::string_view(name.view());
            text += "\"\r\n";
        }
    };
    names(images);
    names(sounds);
    text += std::to_string(numbers.size()) + "\r\n";
    for (const int32_t number : numbers)
        text += std::to_string(number) + "\r\n";
    names(texts);
    return text;
}

} // namespace brix
