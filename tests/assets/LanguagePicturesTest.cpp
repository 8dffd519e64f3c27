// SPDX-License-Identifier: MIT
// The words drawn into the pictures fit, in every language: measured from
// the coverage each line left, not from what its font promised.

#include "Art.h"
#include "Screen.h"
#include "Text.h"

#include "platform/system/locale.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace brix::assets;

namespace {

std::vector<std::string> languages()
{
    std::vector<std::string> out { "en" };
    std::istringstream words(BRIX_LINGUAS);
    for (std::string word; words >> word;)
        out.push_back(word);
    return out;
}

bool overlap(const DrawnLine& a, const DrawnLine& b)
{
    return a.inkLeft < b.inkRight && b.inkLeft < a.inkRight && a.inkTop < b.inkBottom && b.inkTop < a.inkBottom;
}

class LanguagePictures : public ::testing::TestWithParam<std::string> { };

// Each language in a process of its own (gettext keeps what it looked up).
TEST_P(LanguagePictures, EveryLineFitsItsPictureAndItsBoxAndNoneCoversAnother)
{
    const std::string language = GetParam();
    ASSERT_EQ(platform::initLanguage(language, BRIX_LOCALE_DIR), language == "en" ? "" : language);
    std::vector<DrawnLine> lines;
    drawnLines = &lines;
    const ArtSet art = makeArt(screen());
    drawnLines = nullptr;
    ASSERT_GT(lines.size(), 100u);

    for (size_t i = 0; i < lines.size(); ++i) {
        const DrawnLine& line = lines[i];
        SCOPED_TRACE(language + ": \"" + line.text + "\"");
        if (line.text.find_first_not_of(' ') == std::string::npos)
            continue;
        ASSERT_LT(line.inkLeft, line.inkRight) << "no glyph was drawn";
        // No glyph cut by the edge of its picture or of its frame in a strip.
        EXPECT_GE(line.inkLeft, line.boxLeft);
        EXPECT_LE(line.inkRight, line.boxRight);
        EXPECT_GE(line.inkTop, line.boxTop);
        EXPECT_LE(line.inkBottom, line.boxBottom);
        // Within the width it had (a button's face, the room between two
        // stars); a bold glyph may reach a pixel or two past its advance.
        EXPECT_LE(line.inkRight - line.inkLeft, line.fitWidth + 3) << "set at " << line.fittedSize << " of " << line.size;
        for (size_t j = i + 1; j < lines.size() && lines[j].layer == line.layer; ++j) {
            if (lines[j].text.find_first_not_of(' ') != std::string::npos) {
                EXPECT_FALSE(overlap(line, lines[j])) << "covers \"" << lines[j].text << "\"";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguagePictures, ::testing::ValuesIn(languages()),
    [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

} // namespace
