// SPDX-License-Identifier: MIT
#include "platform/window/box_process.h"

#include <gtest/gtest.h>

using namespace platform;

// Encodes a box request with its button picture into bytes, decodes it again and compares the
// fields, then damages the bytes in chosen places. Truncated data or an unknown icon or button set
// must refuse the request, while a picture that does not fit its pixels costs the picture alone.
// The offsets used here follow the encoder's layout, so a change to the order or size of its
// fields has to be made here too.
TEST(BoxRequestTest, TheBoxTakesOnlyAWholeRequestAsTheAskingRunWroteIt)
{
    const BoxRequest asked { "Brixfall", "The data file\nwas not found.", MessageBoxButtons::yesNo,
        MessageBoxIcon::error, 41943041, "x11", 3 };
    BoxButtonPicture look;
    look.width = 2;
    look.frameHeight = 1;
    look.argb = { 1, 2, 3, 4 };
    const std::string bytes = encodeBoxRequest(asked, look);
    const std::optional<DecodedBoxRequest> read = decodeBoxRequest(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->content.caption, asked.caption);
    EXPECT_EQ(read->content.text, asked.text);
    EXPECT_EQ(read->content.buttons, MessageBoxButtons::yesNo);
    EXPECT_EQ(read->content.icon, MessageBoxIcon::error);
    EXPECT_EQ(read->owner, 41943041u);
    EXPECT_EQ(read->driver, "x11");
    EXPECT_EQ(read->content.button.argb, look.argb);
    EXPECT_EQ(read->scale, 3);

    // Replaces one byte of a copy. Numbers take 8 bytes with the lowest first, so for these small
    // values the first byte is the whole number.
    const auto withNumber = [&](size_t at, uint8_t value) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(value);
        return changed;
    };
    // The first cut falls at byte 47: three numbers (24), the driver's length and "x11" (11), the
    // caption's length (8) and 4 of its 8 letters. The picture's height lies 40 bytes before the
    // end, ahead of the pixel count (8), four pixels (16) and the scale (8). Height 3 at width 2
    // needs 6 pixels where 4 are present.
    const struct {
        const char* what;
        std::string bytes;
        bool taken;
        bool picture;
    } cases[] = {
        { "nothing", "", false, false },
        { "cut in the caption", bytes.substr(0, 8 * 3 + 8 + 3 + 8 + 4), false, false },
        { "cut at the end", bytes.substr(0, bytes.size() - 1), false, false },
        { "an icon there is none of", withNumber(0, 4), false, false },
        { "buttons there are none of", withNumber(8, 2), false, false },
        { "a picture taller than its pixels", withNumber(bytes.size() - 8 - 16 - 8 - 8, 3), true, false },
    };
    for (const auto& c : cases) {
        const std::optional<DecodedBoxRequest> got = decodeBoxRequest(c.bytes);
        EXPECT_EQ(got.has_value(), c.taken) << c.what;
        if (got) {
            EXPECT_EQ(got->content.button.argb.empty(), !c.picture) << c.what;
        }
    }
    // The scale, last: kept to what a screen can show.
    for (const auto& [number, scale] : { std::pair { 0, 1 }, std::pair { 8, 8 }, std::pair { 200, 8 } }) {
        // The last 8 bytes are the scale: 0 is raised to 1 and 200 lowered to 8.
        const std::optional<DecodedBoxRequest> got = decodeBoxRequest(withNumber(bytes.size() - 8, static_cast<uint8_t>(number)));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->scale, scale) << number;
    }
}
