// Fonts installed from memory for this process: found by family name in any
// spelling, gone again once removed, and a fallback face otherwise.
#include <gtest/gtest.h>

#include <vector>

#include "assets.h"
#include "platform/fonts.h"

namespace {

using namespace platform;

class Fonts : public ::testing::Test {
protected:
    // Copied into an owned vector, so a test can overwrite its bytes once the font is installed.
    static std::vector<uint8_t> BannerFont() {
        const demo1::AssetBytes font = demo1::FindAsset(demo1::kBannerFont);
        return {font.data, font.data + font.size};
    }
};

TEST_F(Fonts, FamilyNamesMatchIgnoringCaseSpacesAndHyphens) {
    // Looked up before anything is installed, as the face an unknown name resolves to.
    const GlyphCache* fallback = FindFace("No Such Face", 24);
    std::vector<uint8_t> bytes = BannerFont();
    ASSERT_FALSE(bytes.empty());
    uint32_t added = 0;
    HANDLE handle = AddFontMemResourceEx(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, &added);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(added, 1u);
    // The lookups below must still find the face after this, so the installed font cannot rest on
    // the caller's buffer.
    bytes.assign(bytes.size(), 0);  // the installed copy is its own

    const GlyphCache* installed = FindFace("Share-TechMono", 24);
    ASSERT_NE(installed, nullptr);
    EXPECT_NE(installed->Face(), fallback->Face());
    for (const char* spelling : {"Share Tech Mono", "sharetechmono", "SHARE-TECH-MONO", "Share--Tech  Mono"})
        EXPECT_EQ(FindFace(spelling, 24)->Face(), installed->Face()) << spelling;
    // A name that covers only part of the family falls back.
    EXPECT_EQ(FindFace("Share Tech", 24)->Face(), fallback->Face());
    // The same name and size must give back the very same cache pointer.
    EXPECT_EQ(FindFace("Share-TechMono", 24), installed) << "one cache per face and size";

    EXPECT_TRUE(RemoveFontMemResourceEx(handle));
    // A handle already removed cannot be removed twice.
    EXPECT_FALSE(RemoveFontMemResourceEx(handle));
    EXPECT_EQ(FindFace("Share-TechMono", 24)->Face(), fallback->Face());
}

TEST_F(Fonts, BannerFaceIsMonospacedThirteenPixelsAtTwentyFour) {
    const std::vector<uint8_t> bytes = BannerFont();
    HANDLE handle = AddFontMemResourceEx(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    GlyphCache* face = FindFace("Share-TechMono", PointsToPixels(18));
    ASSERT_NE(face, nullptr);
    // These are the characters the banner lines are built from.
    for (char ch : std::string_view("+-| _\\/.)<>ThraxolumbrevainQ"))
        EXPECT_EQ(face->Glyph(static_cast<uint8_t>(ch)).advance, 13) << ch;
    // Cell top to baseline: the face's line-layout ascent at a 24-pixel em.
    EXPECT_GE(face->Ascent(), 19);
    EXPECT_LE(face->Ascent(), 22);
    RemoveFontMemResourceEx(handle);
}

TEST_F(Fonts, DataThatIsNoFontInstallsNothing) {
    const uint8_t junk[64] = {1, 2, 3, 4};
    // Starts at 7, so the failed call is seen writing 0.
    uint32_t added = 7;
    EXPECT_EQ(AddFontMemResourceEx(junk, sizeof junk, nullptr, &added), nullptr);
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(AddFontMemResourceEx(nullptr, 100, nullptr, &added), nullptr);
    EXPECT_EQ(AddFontMemResourceEx(junk, 0, nullptr, nullptr), nullptr);
    EXPECT_FALSE(RemoveFontMemResourceEx(nullptr));
}

TEST_F(Fonts, AFaceIsFoundForAnyNameAndNoneForNoSize) {
    EXPECT_NE(FindFace("", 24), nullptr);
    // A size of zero or below finds no face, even for an installed family.
    EXPECT_EQ(FindFace("Share-TechMono", 0), nullptr);
    EXPECT_EQ(FindFace("Share-TechMono", -24), nullptr);
}

}  // namespace
