// Material classes by keyword, the sRGB encoding of palette colours and the palette texture.
#include "scene/model_materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Builds a material record with only a name, a diffuse texture name and a diffuse colour set; the
// colour defaults to black.
tinyobj::material_t material(const std::string& name, const std::string& texture = "", float r = 0.0f, float g = 0.0f,
                             float b = 0.0f) {
    tinyobj::material_t m{};  // zeroed: the record has no constructor
    m.name = name;
    m.diffuse_texname = texture;
    m.diffuse[0] = r;
    m.diffuse[1] = g;
    m.diffuse[2] = b;
    return m;
}

// Points at the four RGBA bytes of palette entry index. Entries 0 to 15 form row 0 and 16 to 31
// row 1, so texel(p, 16 + s) reads the entry for texture slot s.
const uint8_t* texel(const MaterialPalette& p, int index) { return &p.pixels[size_t(index) * 4]; }

TEST(MaterialClassTest, KeywordGroupsInTheirOrder) {
    // Each case pairs a material name and texture name with the class expected. A name that
    // matches no keyword group, such as 'black_plastic' or the empty name, is Plain.
    const struct {
        const char* name;
        const char* texture;
        MaterialClass expected;
    } cases[] = {
        {"rubber_tips", "", MaterialClass::Rubber},
        {"main_gear_nylon", "", MaterialClass::Rubber},
        {"tyre", "", MaterialClass::Rubber},
        {"glow_plug_brass", "", MaterialClass::Brass},
        {"copper_wire", "", MaterialClass::Brass},
        {"steel_shaft", "", MaterialClass::Steel},
        {"muffler_chrome", "", MaterialClass::Steel},
        {"titanium", "", MaterialClass::Steel},
        {"alu_anodised", "", MaterialClass::Aluminium},
        {"engine_head_alu", "", MaterialClass::Aluminium},
        {"carbon_frame", "carbon_weave.png", MaterialClass::Carbon},
        {"g10_plate", "", MaterialClass::Carbon},
        {"canopy_paint", "canopy.png", MaterialClass::Painted},
        {"fuel_tank_tint", "", MaterialClass::Painted},
        {"black_plastic", "", MaterialClass::Plain},
        {"", "", MaterialClass::Plain},
        // Earlier groups win: nylon before paint, steel before alu, brass before steel, alu before carbon.
        {"tail_blade_nylon", "", MaterialClass::Rubber},
        {"alu_screw", "", MaterialClass::Steel},
        {"brass_bearing", "", MaterialClass::Brass},
        {"alu_carbon", "", MaterialClass::Aluminium},
        {"carbon_blade", "", MaterialClass::Carbon},
        // Case is ignored; the texture name counts as well.
        {"CARBON", "", MaterialClass::Carbon},
        {"Part_1", "STEEL.PNG", MaterialClass::Steel},
        {"skid", "", MaterialClass::Painted},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(materialClassOf(c.name, c.texture), c.expected) << c.name << " / " << c.texture;
    }
}

TEST(MaterialClassTest, ContainsText) {
    // containsText is a plain case-sensitive substring test. The empty needle is found in any
    // text, and a needle longer than the text never is.
    EXPECT_TRUE(containsText("carbon_frame", "frame"));
    EXPECT_TRUE(containsText("abc", ""));
    EXPECT_FALSE(containsText("ab", "abc"));
    EXPECT_FALSE(containsText("Frame", "frame"));
}

TEST(MaterialPaletteTest, SrgbBytes) {
    // Expected bytes follow the sRGB transfer curve, rounded to the nearest byte. For 0.5: 1.055 x
    // 0.5^(1/2.4) - 0.055 = 0.7354, and x 255 = 187.5, so 188. Below 0.0031308 the linear part
    // applies: 0.002 x 12.92 x 255 = 6.59, so 7. Inputs are clamped to 0..1, and NaN is expected
    // to give 255.
    const struct {
        float v;
        int expected;
    } cases[] = {
        {0.0f, 0},       {-1.0f, 0},    {1.0f, 255},     {7.0f, 255},          {0.5f, 188},
        {0.0031308f, 10}, {0.002f, 7},  {0.2140f, 127},  {0.1647f, 113},       {std::numeric_limits<float>::quiet_NaN(), 255},
        {std::numeric_limits<float>::infinity(), 255},   {-std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(int(srgbByte(c.v)), c.expected) << c.v;
}

TEST(MaterialPaletteTest, FullTextureArrayHasNoPalette) {
    const std::vector<tinyobj::material_t> materials = {material("paint"), material("steel")};
    // The palette needs a free slot of its own. With 32 or 40 textures in a 32-slot array none is
    // left, so there is no palette, no pixels, and every material's index stays -1.
    for (const int textures : {32, 40}) {
        const MaterialPalette p = classifyMaterials(materials, {-1, -1}, textures, 32);
        EXPECT_FALSE(p.hasPalette);
        EXPECT_TRUE(p.pixels.empty());
        EXPECT_EQ(p.paletteIndex, (std::vector<int32_t>{-1, -1}));
    }
    // A smaller array (a device with fewer samplers) is full sooner.
    EXPECT_FALSE(classifyMaterials(materials, {-1, -1}, 28, 28).hasPalette);
    // 31 textures of 32: the palette still takes the last slot.
    EXPECT_TRUE(classifyMaterials(materials, {-1, -1}, 31, 32).hasPalette);
}

TEST(MaterialPaletteTest, RowsHoldColoursAndSlotClasses) {
    const std::vector<tinyobj::material_t> materials = {
        material("canopy_paint", "canopy.png", 1, 1, 1),  // slot 0, Painted
        material("alu_silver", "", 0.7686f, 0.7765f, 0.8f),
        material("carbon_fin", "canopy.png", 1, 1, 1),  // slot 0 again: the first material classed it
        material("rubber_tips", "", 0.0706f, 0.0706f, 0.0706f),
        material("steel_decal", "decal.png"),  // slot 3, Steel
        material("black_plastic", "", 0.102f, 0.102f, 0.1098f),
    };
    // Five textures are in use. Untextured materials (slot -1) get row-0 entries 0, 1, 2 in their
    // order. Textured ones keep index -1 but write their class into row 1 at their slot.
    const MaterialPalette p = classifyMaterials(materials, {0, -1, 0, -1, 3, -1}, 5, 32);
    ASSERT_TRUE(p.hasPalette);
    // Two rows of 16 RGBA entries: 32 x 4 = 128 bytes.
    ASSERT_EQ(p.pixels.size(), 128u);
    EXPECT_EQ(p.paletteIndex, (std::vector<int32_t>{-1, 0, -1, 1, -1, 2}));
    // Row 0 holds each untextured material's colour through srgbByte (0.7686 gives 227) with its
    // class in alpha. The expected alphas are multiples of 17 that differ by class, and Plain is
    // 0.
    const uint8_t alu[4] = {227, 228, 231, 4 * 17};
    const uint8_t rubber[4] = {75, 75, 75, 5 * 17};
    const uint8_t plastic[4] = {90, 90, 93, 0};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(texel(p, 0)[c], alu[c]) << c;
        EXPECT_EQ(texel(p, 1)[c], rubber[c]) << c;
        EXPECT_EQ(texel(p, 2)[c], plastic[c]) << c;
        EXPECT_EQ(texel(p, 3)[c], 0) << "unused row-0 entries stay clear";
    }
    // Row 1 entries are white with only the class alpha. Slots that no material names stay white
    // with alpha 0, unlike the clear unused row-0 entries.
    const uint8_t painted[4] = {255, 255, 255, 17};
    const uint8_t steel[4] = {255, 255, 255, 51};
    const uint8_t unused[4] = {255, 255, 255, 0};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(texel(p, 16 + 0)[c], painted[c]) << c;
        EXPECT_EQ(texel(p, 16 + 3)[c], steel[c]) << c;
        EXPECT_EQ(texel(p, 16 + 1)[c], unused[c]) << c;
        EXPECT_EQ(texel(p, 16 + 15)[c], unused[c]) << c;
    }
}

TEST(MaterialPaletteTest, SixteenUntexturedEntriesAtMostAndHighSlotsTakeOne) {
    std::vector<tinyobj::material_t> materials;
    std::vector<int32_t> slots;
    materials.push_back(material("decal", "decal.png", 0.5f, 0.5f, 0.5f));
    slots.push_back(16);  // beyond row 1: it takes a row-0 entry though its faces use the texture
    for (int i = 0; i < 17; ++i) {
        materials.push_back(material(std::string(1, char('a' + i)), "", 0.2f, 0.2f, 0.2f));
        slots.push_back(-1);
    }
    // Row 0 has 16 entries. The decal takes entry 0, materials 'a' to 'o' take 1 to 15, and 'p'
    // and 'q' find the row full and stay at -1.
    const MaterialPalette p = classifyMaterials(materials, slots, 17, 32);
    ASSERT_TRUE(p.hasPalette);
    EXPECT_EQ(p.paletteIndex[0], 0);
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(p.paletteIndex[size_t(i)], i);
    EXPECT_EQ(p.paletteIndex[16], -1);
    EXPECT_EQ(p.paletteIndex[17], -1);
    // Materials beyond the slot list count as untextured.
    const MaterialPalette shortList = classifyMaterials({material("a"), material("b")}, {}, 0, 32);
    // With no slot list and no textures, both materials fall into row 0 in their order.
    EXPECT_EQ(shortList.paletteIndex, (std::vector<int32_t>{0, 1}));
}

}  // namespace
