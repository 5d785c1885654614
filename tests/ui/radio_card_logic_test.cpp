// The radio connection card's rules: its layout, the tiles, the waiting line and the switch label.
#include <gtest/gtest.h>

#include "sim/radio_link.h"
#include "ui/radio_card_logic.h"

namespace {

// At scale 1 the switch to side by side falls between widths 652 and 653, and the threshold scales
// with s. At 0.5 it is 326.5, so 640 qualifies and 300 does not. At 0.72 it is about 470, well
// under 1280.
TEST(RadioCardLayout, SideBySideFromSixHundredFiftyThreeScaledPixels) {
    struct Case {
        float width, s;
        bool sideBySide;
    } const cases[] = {
        {653, 1.0f, true},   {652, 1.0f, false}, {1600, 1.0f, true},
        {1280, 0.72f, true}, {640, 0.5f, true},  // 326.5 s wide
        {300, 0.5f, false},
    };
    // Display height 1000 and a font of 30·s stay fixed, so only width and scale decide each case.
    // The streamed width and scale name any failing case.
    for (const Case& c : cases)
        EXPECT_EQ(radioCardLayout(c.width, 1000, c.s, 30 * c.s).sideBySide, c.sideBySide) << c.width << " at " << c.s;
}

// At width 1600 and scale 1 the card is 760 wide and its inner width is 68 less. Three tiles share
// that inner width after 28 of gaps, and each tile's wrap width is 24 under the tile. The badge
// font is 0.88 of the 24 description font. The picture is 128 high at display height 1000 but
// shrinks to 86 at 649.
TEST(RadioCardLayout, WidthsFontsAndPictureHeight) {
    const RadioCardLayout wide = radioCardLayout(1600, 1000, 1.0f, 30.0f);
    EXPECT_FLOAT_EQ(wide.cardWidth, 760.0f);
    EXPECT_FLOAT_EQ(wide.innerWidth, 692.0f);
    EXPECT_FLOAT_EQ(wide.tileWidth, (692.0f - 28.0f) / 3.0f);
    EXPECT_FLOAT_EQ(wide.iconRadius, 28.0f);
    EXPECT_FLOAT_EQ(wide.wrapWidth, wide.tileWidth - 24.0f);
    EXPECT_FLOAT_EQ(wide.descFont, 24.0f);
    EXPECT_FLOAT_EQ(wide.badgeFont, 0.88f * 24.0f);
    EXPECT_FLOAT_EQ(wide.pictureHeight, 128.0f);
    EXPECT_FLOAT_EQ(radioCardLayout(1600, 649, 1.0f, 30.0f).pictureHeight, 86.0f);

    // In the stacked layout at width 500, the card is 32 narrower than the display and each tile
    // is 400 wide. The icon radius drops to 22, text starts 78 in, and wrapping happens at 310.
    const RadioCardLayout stacked = radioCardLayout(500, 1000, 1.0f, 30.0f);
    EXPECT_FLOAT_EQ(stacked.cardWidth, 468.0f);
    EXPECT_FLOAT_EQ(stacked.tileWidth, 400.0f);
    EXPECT_FLOAT_EQ(stacked.iconRadius, 22.0f);
    EXPECT_FLOAT_EQ(stacked.textIndent, 78.0f);
    EXPECT_FLOAT_EQ(stacked.wrapWidth, 310.0f);
    EXPECT_FLOAT_EQ(radioCardLayout(220, 1000, 1.0f, 30.0f).cardWidth, 200.0f);  // never under 200
}

// finishRadioCardLayout adds the tallest description height (50 here) to the fixed parts of a
// tile. The badge line takes 1.44 badge fonts. Side by side, the tile area is one tile high. The
// card adds the 128 picture, a 14 gap and the remaining fixed rows.
TEST(RadioCardLayout, HeightsFromTheTallestDescription) {
    RadioCardLayout wide = radioCardLayout(1600, 1000, 1.0f, 30.0f);
    finishRadioCardLayout(wide, 1.0f, 30.0f, 50.0f, true);
    const float B = 0.88f * 24.0f;
    const float tile = 16 + 56 + 12 + 31.5f + 6 + 50 + 12 + 1.44f * B + 10 + 22 + 14;
    EXPECT_NEAR(wide.tileHeight, tile, 1e-3f);
    EXPECT_NEAR(wide.tileArea, tile, 1e-3f);
    const float rest = 23.8f + 48 + 6 + 30 + 22 + 18 + 30 + 10 + 30 + 20.4f;
    EXPECT_NEAR(wide.cardHeight, 128 + 14 + rest + tile, 1e-3f);

    // Passing false for the picture removes both the 128 picture and its 14 gap from the card
    // height.
    RadioCardLayout noPicture = radioCardLayout(1600, 1000, 1.0f, 30.0f);
    finishRadioCardLayout(noPicture, 1.0f, 30.0f, 50.0f, false);
    EXPECT_NEAR(noPicture.cardHeight, rest + tile, 1e-3f);

    // A stacked tile lacks the wide tile's 16 + 56 + 12 icon block and its badge line. The tile
    // area holds three tiles plus 28 of gaps.
    RadioCardLayout stacked = radioCardLayout(500, 1000, 1.0f, 30.0f);
    finishRadioCardLayout(stacked, 1.0f, 30.0f, 24.0f, true);
    const float stackedTile = 12 + 31.5f + 6 + 24 + 10 + 22 + 12;
    EXPECT_NEAR(stacked.tileHeight, stackedTile, 1e-3f);
    EXPECT_NEAR(stacked.tileArea, 3 * stackedTile + 28, 1e-3f);
}

// The card fits only from 240 wide and 200 high. radioTileEntry gives each tile's entry progress
// at a shared time. Tile 0 goes from 0 at 0.12 to 1 at 0.57, tile 1 is still 0 at 0.2, and tile 2
// is at 0.875 by 0.505.
TEST(RadioCard, FitsOnlyOnAUsableDisplayAndTilesEnterInTurn) {
    EXPECT_TRUE(radioCardFits(240, 200));
    EXPECT_FALSE(radioCardFits(239, 600));
    EXPECT_FALSE(radioCardFits(800, 199));
    EXPECT_FLOAT_EQ(radioTileEntry(0.12f, 0), 0.0f);
    EXPECT_FLOAT_EQ(radioTileEntry(0.57f, 0), 1.0f);
    EXPECT_FLOAT_EQ(radioTileEntry(0.2f, 1), 0.0f);
    EXPECT_FLOAT_EQ(radioTileEntry(0.28f + 0.225f, 2), 0.875f);
}

// The tiles are fixed in the order USB, Bluetooth, WiFi. Only the first two carry badges checked
// here, and the WiFi tile is the one not marked good.
TEST(RadioCard, TilesInOrderWithTheirBadges) {
    const auto& tiles = radioTiles();
    EXPECT_STREQ(tiles[0].title, "USB cable");
    EXPECT_STREQ(tiles[0].badge, "LOWEST LATENCY");
    EXPECT_TRUE(tiles[0].good);
    EXPECT_STREQ(tiles[1].title, "Sim Over BT");
    EXPECT_STREQ(tiles[1].badge, "RECOMMENDED");
    EXPECT_STREQ(tiles[2].title, "Sim Over WiFi");
    EXPECT_STREQ(tiles[2].description, "On the radio: Applications > Sim > Sim Over WiFi.");
    EXPECT_FALSE(tiles[2].good);
}

// Without the network radio, even a busy port gives only the short grey waiting line. Only with
// WiFi on and the port busy does the warning text appear in amber. Listening and off share the
// long grey line.
TEST(RadioStatusLine, ShortWithoutTheNetworkRadioLongerWithItPortMessageWhenTaken) {
    struct Case {
        bool wifi;
        int32_t status;
        const char* text;
        ImU32 colour;
    } const cases[] = {
        {false, RadioLinkOff, "Waiting for the radio", IM_COL32(150, 165, 190, 255)},
        {false, RadioLinkPortBusy, "Waiting for the radio", IM_COL32(150, 165, 190, 255)},
        {true, RadioLinkListening, "Waiting for the radio - USB, Bluetooth or Sim Over WiFi",
         IM_COL32(150, 165, 190, 255)},
        {true, RadioLinkOff, "Waiting for the radio - USB, Bluetooth or Sim Over WiFi", IM_COL32(150, 165, 190, 255)},
        {true, RadioLinkPortBusy, "Sim Over WiFi: port 2600 is in use - close Zemra Studio.",
         IM_COL32(255, 190, 90, 255)},
    };
    for (const Case& c : cases) {
        const RadioStatusLine line = radioStatusLine(c.wifi, c.status);
        EXPECT_STREQ(line.text, c.text) << c.wifi << " " << c.status;
        EXPECT_EQ(line.colour, c.colour) << c.wifi << " " << c.status;
    }
}

// The label shrinks by room over text width, so 24 × 150/200 = 18. It is floored at 0.6 × 24 =
// 14.4, including when the room is negative. It is never enlarged when the room is wider than the
// text.
TEST(WifiLabelFontSize, ShrinksToTheRoomButNotBelowSixTenths) {
    EXPECT_FLOAT_EQ(wifiLabelFontSize(24.0f, 200.0f, 150.0f), 24.0f);
    EXPECT_FLOAT_EQ(wifiLabelFontSize(24.0f, 150.0f, 200.0f), 18.0f);
    EXPECT_FLOAT_EQ(wifiLabelFontSize(24.0f, 50.0f, 200.0f), 14.4f);
    EXPECT_FLOAT_EQ(wifiLabelFontSize(24.0f, -10.0f, 200.0f), 14.4f);  // no room at all
}

}  // namespace
