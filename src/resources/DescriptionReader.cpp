// SPDX-License-Identifier: MIT
#include "resources/DescriptionReader.h"

#include <cmath>
#include <limits>

namespace brix {

DescriptionReader::DescriptionReader(lang::Ref<InputStream> stream)
    : tokenizer_(lang::make<StreamTokenizer>(std::move(stream)))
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

} // namespace brix
