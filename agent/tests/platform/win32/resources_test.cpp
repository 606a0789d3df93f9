// Reads the compiled resource file of the executable and checks every entry and value.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/product.hpp"
#include "host_path.hpp"
#include "resource_file.hpp"

#ifndef TAVRIN_RESOURCE_FILE
#error "TAVRIN_RESOURCE_FILE must name the compiled resource file"
#endif

namespace tavrin::testing {
namespace {

// These are the Windows numeric resource types for icon, icon group, version and manifest; 1033 is
// the language id for US English.
constexpr std::uint16_t rt_icon = 3;
constexpr std::uint16_t rt_group_icon = 14;
constexpr std::uint16_t rt_version = 16;
constexpr std::uint16_t rt_manifest = 24;
constexpr std::uint16_t english_united_states = 1033;

// Widens each byte to one UTF-16 unit without decoding, so it is right only for ASCII text.
std::u16string u16(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

class ResourcesTest : public ::testing::Test {
  protected:
    // Runs once for the whole suite. If an assertion fails here it returns early and leaves
    // entries_ empty, so the later tests then fail on missing entries.
    static void SetUpTestSuite() {
        std::ifstream in(std::filesystem::path(windows_path_of_host_file(TAVRIN_RESOURCE_FILE)),
                         std::ios::binary);
        ASSERT_TRUE(in) << TAVRIN_RESOURCE_FILE;
        // Binary mode plus istreambuf_iterator reads every byte unchanged, with no newline
        // translation.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        auto parsed = parse_resource_file(bytes);
        ASSERT_TRUE(parsed.has_value());
        entries_ = std::move(*parsed);
    }

    // Matches only numbered types and names, because a named id has no number. It returns the
    // first match and throws rather than asserting, so it can sit inside an expression that needs
    // a reference.
    static const ResourceEntry& entry(std::uint16_t type, std::uint16_t name) {
        const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) {
            return e.type.number == type && e.name.number == name;
        });
        if (found == entries_.end()) {
            throw std::runtime_error("missing resource " + std::to_string(type) + "/" +
                                     std::to_string(name));
        }
        return *found;
    }

    // Shared by all tests in the suite and filled once by SetUpTestSuite.
    static inline std::vector<ResourceEntry> entries_;
};

TEST_F(ResourcesTest, HoldsFourIconsTheIconGroupTheVersionAndTheManifestInUsEnglish) {
    std::vector<std::pair<int, int>> kinds;
    for (const auto& e : entries_) {
        ASSERT_TRUE(e.type.number && e.name.number) << "resources are numbered, not named";
        kinds.emplace_back(*e.type.number, *e.name.number);
        EXPECT_EQ(e.language, english_united_states);
    }
    // Sorting makes the check independent of file order; expected is written already sorted (3,
    // 14, 16, 24).
    std::sort(kinds.begin(), kinds.end());
    const std::vector<std::pair<int, int>> expected{
        {rt_icon, 1},           {rt_icon, 2},    {rt_icon, 3},    {rt_icon, 4},
        {rt_group_icon, 32512}, {rt_version, 1}, {rt_manifest, 1}};
    EXPECT_EQ(kinds, expected);
}

TEST_F(ResourcesTest, SmallIconsAre32BitBitmapsWithAnAndMask) {
    // Each size is the 40-byte header, plus edge × edge × 4 colour bytes, plus a 1-bit mask whose
    // rows are padded to 4 bytes. For 16: 40 + 1024 + 16 × 4 = 1128. For 32: 40 + 4096 + 32 × 4 =
    // 4264. For 128: 40 + 65536 + 128 × 16 = 67624.
    const struct {
        std::uint16_t id;
        std::int32_t edge;
        std::size_t size;
    } icons[] = {{1, 16, 1128}, {2, 32, 4264}, {3, 128, 67624}};
    for (const auto& icon : icons) {
        const auto& data = entry(rt_icon, icon.id).data;
        ASSERT_EQ(data.size(), icon.size) << icon.id;
        EXPECT_EQ(read_u32(data, 0), 40u);                                       // header size
        EXPECT_EQ(static_cast<std::int32_t>(read_u32(data, 4)), icon.edge);      // width
        // The stored height is doubled because the colour image and the AND mask are stacked in
        // one bitmap.
        EXPECT_EQ(static_cast<std::int32_t>(read_u32(data, 8)), 2 * icon.edge);  // colour + mask
        EXPECT_EQ(read_u16(data, 12), 1u);                                       // planes
        EXPECT_EQ(read_u16(data, 14), 32u);                                      // bits per pixel
        EXPECT_EQ(read_u32(data, 16), 0u);                                       // uncompressed
    }
}

TEST_F(ResourcesTest, TheLargestIconIsA256PixelRgbaPng) {
    const auto& data = entry(rt_icon, 4).data;
    const std::vector<std::uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes cover the 8-byte signature, the chunk length, the IHDR tag, 13 header bytes and the
    // CRC.
    ASSERT_GT(data.size(), 33u);
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), data.begin()));
    EXPECT_EQ(std::string(data.begin() + 12, data.begin() + 16), "IHDR");
    // PNG numbers are big-endian, unlike those read by read_u32.
    auto big_endian = [&](std::size_t at) {
        return std::uint32_t{data[at]} << 24 | data[at + 1] << 16 | data[at + 2] << 8 |
               data[at + 3];
    };
    EXPECT_EQ(big_endian(16), 256u);  // width
    EXPECT_EQ(big_endian(20), 256u);  // height
    EXPECT_EQ(data[24], 8);           // bit depth
    EXPECT_EQ(data[25], 6);           // colour type: RGBA
}

TEST_F(ResourcesTest, TheIconGroupListsTheFourIconsInOrder) {
    const auto& group = entry(rt_group_icon, 32512).data;
    // A 6-byte header plus one 14-byte entry for each of the four icons gives 62 bytes.
    ASSERT_EQ(group.size(), 6u + 4 * 14);
    EXPECT_EQ(read_u16(group, 0), 0u);
    EXPECT_EQ(read_u16(group, 2), 1u);  // icons, not cursors
    EXPECT_EQ(read_u16(group, 4), 4u);
    // Each edge is stored in a single byte, so the 256-pixel PNG records 0.
    const int edges[] = {16, 32, 128, 0};  // 256 is recorded as 0
    for (std::uint16_t i = 0; i < 4; ++i) {
        const std::size_t at = 6 + i * 14;
        EXPECT_EQ(group[at], edges[i]);
        EXPECT_EQ(group[at + 1], edges[i]);
        EXPECT_EQ(read_u16(group, at + 6), 32u);
        // Each entry's byte count must equal the data size of the icon resource it points to, and
        // its id must be i + 1, so the group order follows the icon ids.
        EXPECT_EQ(read_u32(group, at + 8), entry(rt_icon, i + 1).data.size());
        EXPECT_EQ(read_u16(group, at + 12), i + 1u);
    }
}

TEST_F(ResourcesTest, TheVersionBlockCarriesTheProductVersionFlagsAndStrings) {
    const auto root = parse_version_block(entry(rt_version, 1).data);
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->key, u"VS_VERSION_INFO");

    const auto& fixed = root->value;
    // 52 bytes is thirteen 32-bit fields of the fixed version info.
    ASSERT_EQ(fixed.size(), 52u);
    EXPECT_EQ(read_u32(fixed, 0), 0xFEEF04BDu);   // signature
    // Each version is two 32-bit halves with the major part in the high word: 0x00010000 and
    // 0x00020000 read as 1.0 and 2.0, giving 1.0.2.0.
    EXPECT_EQ(read_u32(fixed, 8), 0x00010000u);   // file version 1.0
    EXPECT_EQ(read_u32(fixed, 12), 0x00020000u);  //              .2.0
    EXPECT_EQ(read_u32(fixed, 16), 0x00010000u);  // product version 1.0
    EXPECT_EQ(read_u32(fixed, 20), 0x00020000u);  //                 .2.0
    EXPECT_EQ(read_u32(fixed, 24), 0x3Fu);        // flags mask
    EXPECT_EQ(read_u32(fixed, 28), 0u);           // flags
    EXPECT_EQ(read_u32(fixed, 32), 0x40004u);     // Windows NT, 32-bit Windows interface
    EXPECT_EQ(read_u32(fixed, 36), 1u);           // application
    EXPECT_EQ(read_u32(fixed, 40), 0u);           // no subtype
    EXPECT_EQ(read_u32(fixed, 44), 0u);           // no date
    EXPECT_EQ(read_u32(fixed, 48), 0u);

    const auto* strings = root->child(u"StringFileInfo");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->children.size(), 1u);
    const auto& table = strings->children[0];
    // The table key is language 0000 followed by code page 04b0, the same pair that Translation
    // holds.
    EXPECT_EQ(table.key, u"000004b0");
    const std::vector<std::pair<std::u16string, std::u16string>> expected{
        {u"CompanyName", u"Moxel"},    {u"FileDescription", u"Tavrin Agent"},
        {u"FileVersion", u"1.0.2"},    {u"ProductName", u"Tavrin Agent"},
        {u"ProductVersion", u"1.0.2"},
    };
    std::vector<std::pair<std::u16string, std::u16string>> actual;
    // The children are collected in file order, so a reordered string table fails the comparison.
    for (const auto& value : table.children) {
        EXPECT_TRUE(value.is_text);
        actual.emplace_back(value.key, value.text());
    }
    EXPECT_EQ(actual, expected);
    // The same texts as the rest of the program.
    EXPECT_EQ(expected[0].second, u16(product::company));
    EXPECT_EQ(expected[1].second, u16(product::name));
    EXPECT_EQ(expected[2].second, u16(product::version));

    const auto* variables = root->child(u"VarFileInfo");
    ASSERT_NE(variables, nullptr);
    const auto* translation = variables->child(u"Translation");
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(translation->value.size(), 4u);
    EXPECT_EQ(read_u16(translation->value, 0), 0x0000u);  // language neutral
    EXPECT_EQ(read_u16(translation->value, 2), 0x04B0u);  // UTF-16
}

TEST_F(ResourcesTest, TheManifestDependsOnCommonControlsSixAndNothingElse) {
    const auto& data = entry(rt_manifest, 1).data;
    const std::string manifest(data.begin(), data.end());
    // Searching again from at + 1 counts overlapping matches as well.
    auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (auto at = manifest.find(text); at != std::string::npos;
             at = manifest.find(text, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("<dependency>"), 1u);
    EXPECT_EQ(count("<assemblyIdentity"), 1u);
    for (const char* attribute :
         {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "type=\"win32\"",
          "processorArchitecture=\"*\"", "language=\"*\"", "publicKeyToken=\"6595b64144ccf1df\""}) {
        EXPECT_EQ(count(attribute), 1u) << attribute;
    }
    for (const char* absent : {"requestedExecutionLevel", "dpiAware", "supportedOS", "trustInfo"}) {
        EXPECT_EQ(count(absent), 0u) << absent;
    }
}

}  // namespace
}  // namespace tavrin::testing
