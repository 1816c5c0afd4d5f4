// The resource files as committed: the cue sound laid out byte for byte as
// the player and the Windows resource expect, the icon, the desktop entry
// and the user's guide; and the generated ones equal to a fresh run of
// their generators.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cue_synth.h"
#include "icon_art.h"
#include "icon_scalable.h"

namespace {

// Builds the path from the ZQ_RESOURCES_DIR build macro and reads the whole file in binary mode.
// If the file cannot be opened, the stream yields nothing and the result is empty, so a missing
// file shows up as a size mismatch in the tests.
std::string ReadFile(const std::string& name) {
    std::ifstream file(std::string(ZQ_RESOURCES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads four bytes at `at` as a little-endian unsigned value. The caller must make sure `at + 3`
// is inside `b`, which is why each test checks the file size before reading fields.
std::uint32_t Le32(const std::string& b, std::size_t at) {
    // The top byte is widened to 32 bits before its 24-bit shift. Otherwise it would be promoted
    // to int, and a byte of 0x80 or more shifted into bit 31 would overflow a signed int. The
    // lower shifts fit in an int.
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t Le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// A well-formed UTF-8 text (no overlong forms, no surrogates).
bool IsUtf8(const std::string& s) {
    // `i` moves forward by one whole encoded character per pass, so every byte is checked as
    // either a lead byte or a continuation byte.
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<std::uint8_t>(s[i]);
        // The lead byte gives the number of continuation bytes: 110xxxxx means 1, 1110xxxx means
        // 2, 11110xxx means 3. A stray continuation byte or 0xF8 and above gives -1 and is
        // rejected.
        int more = c < 0x80           ? 0
                   : (c >> 5) == 0x6  ? 1
                   : (c >> 4) == 0xE  ? 2
                   : (c >> 3) == 0x1E ? 3
                                      : -1;
        // Rejects a sequence cut off by the end of the text. For example, with size 3, i = 1 and
        // more = 2, the last continuation byte would be at index 3, so the check 3 >= 3 returns
        // false. For ASCII (more = 0) the added 1 keeps this check from ever firing.
        if (more < 0 || i + more >= s.size() + (more == 0 ? 1 : 0)) return false;
        // Keeps only the payload bits of the lead byte: 0x1F for two-byte forms, 0x0F for three
        // and 0x07 for four.
        std::uint32_t cp = more == 0 ? c : c & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<std::uint8_t>(s[i + k]);
            if ((d >> 6) != 0x2) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // The smallest code point each length may encode. For example, C0 80 decodes to 0, which
        // is below 0x80, so this overlong form is refused.
        const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// ---- The cue sound ------------------------------------------------------

class CueFile : public ::testing::Test {
  protected:
    // Each TEST_F builds a new fixture, so the file is read again for every test.
    const std::string wave = ReadFile("cue.wav");
};

TEST_F(CueFile, IsLaidOutByteForByte) {
    // 58 header bytes + 33070 samples + 8 for the LIST chunk header + 84 for its body = 33220. The
    // RIFF size field below is that total minus its own 8 bytes, which is 33212.
    ASSERT_EQ(wave.size(), 33220u);
    struct Field {
        std::size_t offset;
        const char* what;
        std::string text;  // 4 characters, or empty for a number
        std::uint32_t value;
        int bytes;  // 2 or 4 for a number
    };
    const Field fields[] = {
        {0, "RIFF identifier", "RIFF", 0, 0},
        {4, "size of the rest of the file", "", 33212, 4},
        {8, "form type", "WAVE", 0, 0},
        {12, "format chunk identifier", "fmt ", 0, 0},
        {16, "format chunk size", "", 18, 4},
        {20, "format tag (PCM)", "", 1, 2},
        {22, "channels", "", 1, 2},
        {24, "samples a second", "", 11025, 4},
        {28, "bytes a second", "", 11025, 4},
        {32, "block align", "", 1, 2},
        {34, "bits a sample", "", 8, 2},
        {36, "extra format size", "", 0, 2},
        {38, "fact chunk identifier", "fact", 0, 0},
        {42, "fact chunk size", "", 4, 4},
        {46, "sample count", "", 33070, 4},
        {50, "data chunk identifier", "data", 0, 0},
        {54, "data chunk size", "", 33070, 4},
        {33128, "LIST chunk identifier", "LIST", 0, 0},
        {33132, "LIST chunk size", "", 84, 4},
        {33136, "LIST type", "INFO", 0, 0},
    };
    // SCOPED_TRACE puts the field's name on any failure inside this pass. Entries with text
    // compare four characters; the others are 2- or 4-byte little-endian numbers.
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        if (!f.text.empty()) {
            EXPECT_EQ(wave.substr(f.offset, 4), f.text);
        } else if (f.bytes == 2) {
            EXPECT_EQ(Le16(wave, f.offset), f.value);
        } else {
            EXPECT_EQ(Le32(wave, f.offset), f.value);
        }
    }
}

// The INFO fields fill the LIST chunk exactly: our own name and software,
// each a zero-terminated text padded to an even length.
TEST_F(CueFile, InfoChunkNamesTheSoundAndItsMaker) {
    // This size check keeps every offset used below inside the file.
    ASSERT_EQ(wave.size(), 33220u);
    std::vector<std::pair<std::string, std::string>> info;
    // 33140 is just past the "INFO" type at 33136, where the first subchunk (4-byte id, 4-byte
    // size) starts.
    for (std::size_t at = 33140; at < wave.size();) {
        ASSERT_LE(at + 8, wave.size());
        const std::uint32_t size = Le32(wave, at + 4);
        // A size that claims more bytes than the file holds stops the test here instead of reading
        // past the end.
        ASSERT_LE(at + 8 + size, wave.size());
        const std::string value = wave.substr(at + 8, size);
        ASSERT_FALSE(value.empty());
        EXPECT_EQ(value.back(), '\0');
        // Keeps the id and the text up to its first zero. The padding is dropped so the names
        // below compare exactly.
        info.emplace_back(wave.substr(at, 4), value.substr(0, value.find('\0')));
        // Subchunks with an odd size are followed by one pad byte. For example, a size of 25 moves
        // `at` forward by 8 + 25 + 1 = 34.
        at += 8 + size + (size & 1);
        if (at == wave.size()) break;
    }
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].first, "INAM");
    EXPECT_EQ(info[0].second, "Zelvona Quindo win chime");
    EXPECT_EQ(info[1].first, "ISFT");
    EXPECT_NE(info[1].second.find("Zelvona Quindo Simulator"), std::string::npos);
}

// About 3.0 s of sound: every tenth of a second but the faded last one is
// clearly audible, it starts at once, and it never clips.
TEST_F(CueFile, SoundsForAboutThreeSeconds) {
    ASSERT_EQ(wave.size(), 33220u);
    // The data chunk's samples start at 58, right after its 8-byte header, and there are 33070 of
    // them, which is about 3.0 s at 11025 Hz.
    const std::string samples = wave.substr(58, 33070);
    constexpr std::size_t kTenth = 11025 / 10;
    // 33070 / 1102 = 30 whole tenths. Looping while w + 1 < 30 checks tenths 0 to 28 and leaves
    // out the faded last one.
    for (std::size_t w = 0; w + 1 < samples.size() / kTenth; ++w) {
        double sum = 0;
        for (std::size_t i = w * kTenth; i < (w + 1) * kTenth; ++i) {
            // The samples are unsigned 8-bit PCM with silence at 128, so each is centred before
            // squaring. The RMS must then exceed 4 steps.
            const double v = static_cast<std::uint8_t>(samples[i]) - 128.0;
            sum += v * v;
        }
        EXPECT_GT(std::sqrt(sum / kTenth), 4.0) << "quiet tenth of a second number " << w;
    }
    for (char c : samples) {
        const auto v = static_cast<std::uint8_t>(c);
        // Either end of the 8-bit range (0 or 255) counts as clipping.
        ASSERT_TRUE(v > 0 && v < 255) << "the cue clips";
    }
    EXPECT_EQ(static_cast<std::uint8_t>(samples.back()), 128) << "the cue ends in silence";
}

TEST_F(CueFile, IsWhatTheGeneratorMakes) {
    const std::vector<std::uint8_t> made = zq::tools::MakeCueWave();
    // Comparing sizes first gives a clear message before the byte-for-byte check.
    ASSERT_EQ(made.size(), zq::tools::kCueFileSize);
    EXPECT_TRUE(wave == std::string(made.begin(), made.end()))
        << "resources/cue.wav differs from tools/make_cue's output: run make_cue again";
}

// ---- The icon -----------------------------------------------------------

TEST(IconFile, IsOne32By32ImageIn16Colours) {
    const std::string ico = ReadFile("icon.ico");
    // 6-byte header + one 16-byte directory entry + 744 image bytes = 766.
    ASSERT_EQ(ico.size(), 766u);
    EXPECT_EQ(Le16(ico, 0), 0);  // reserved
    EXPECT_EQ(Le16(ico, 2), 1);  // an icon
    EXPECT_EQ(Le16(ico, 4), 1);  // one image
    // Width, height and palette size are single bytes in the directory entry.
    EXPECT_EQ(static_cast<std::uint8_t>(ico[6]), 32);
    EXPECT_EQ(static_cast<std::uint8_t>(ico[7]), 32);
    EXPECT_EQ(static_cast<std::uint8_t>(ico[8]), 16);
    EXPECT_EQ(Le16(ico, 12), 4);     // bits a pixel
    // 40-byte BITMAPINFOHEADER + 16 colours × 4 bytes + 32 rows × 16 bytes of 4-bit colour + 32
    // rows × 4 bytes of 1-bit mask = 744.
    EXPECT_EQ(Le32(ico, 14), 744u);  // image bytes
    // The image starts right after the 6-byte header and the 16-byte entry: 6 + 16 = 22.
    EXPECT_EQ(Le32(ico, 18), 22u);   // where they start
    EXPECT_EQ(Le32(ico, 22), 40u);   // BITMAPINFOHEADER
    EXPECT_EQ(Le32(ico, 26), 32u);
    // The bitmap height is twice 32 because the colour rows and the mask rows are counted
    // together.
    EXPECT_EQ(Le32(ico, 30), 64u);  // colour rows and mask rows
    EXPECT_EQ(Le16(ico, 36), 4);
}

TEST(IconFile, IsWhatTheGeneratorMakes) {
    const std::vector<std::uint8_t> made = zq::tools::EncodeIco(zq::tools::MakeIconArt());
    EXPECT_TRUE(ReadFile("icon.ico") == std::string(made.begin(), made.end()))
        << "resources/icon.ico differs from tools/make_icon's output: run make_icon again";
}

// A round icon: the corners are transparent, the middle is not, and only
// palette entry 0 is transparent.
TEST(IconArt, IsARoundLampOnATransparentGround) {
    const zq::tools::IconArt art = zq::tools::MakeIconArt();
    // Pixels are stored row by row, 32 per row, and each holds a palette index.
    auto at = [&](int x, int y) { return art.pixels[static_cast<std::size_t>(y * 32 + x)]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(31, 31), 0);
    EXPECT_NE(at(16, 16), 0);
    // The top byte of each palette entry is its alpha. Index 0 must be fully transparent and every
    // other index fully opaque.
    EXPECT_EQ(art.palette[0] >> 24, 0u);
    for (int i = 1; i < zq::tools::kIconColours; ++i) EXPECT_EQ(art.palette[i] >> 24, 0xFFu) << i;
    int used = 0;
    for (int i = 0; i < zq::tools::kIconColours; ++i) {
        // The bool adds 1 for each palette index that appears at least once.
        used += std::count(art.pixels.begin(), art.pixels.end(), i) > 0;
    }
    EXPECT_GE(used, 8) << "a drawing, not a blob";
}

// The scalable icon: the generator's document, with the lamp, the "Z" and
// nothing drawn outside the 32-unit square.
TEST(ScalableIcon, IsWhatTheGeneratorMakes) {
    const std::string svg = ReadFile("icons/zqsim.svg");
    // Compared as a whole first, then checked for the square view box, the Z's first stroke and
    // the absence of an embedded image.
    EXPECT_TRUE(svg == zq::tools::MakeIconSvg())
        << "resources/icons/zqsim.svg differs from tools/make_icon's output: run make_icon again";
    EXPECT_NE(svg.find("viewBox=\"0 0 32 32\""), std::string::npos);
    EXPECT_NE(svg.find("<path d=\"M10.5 10L21.5 10"), std::string::npos) << "the Z's top bar";
    EXPECT_EQ(svg.find("<image"), std::string::npos) << "drawn, not an embedded picture";
}

// ---- The desktop entry --------------------------------------------------

TEST(DesktopEntry, NamesTheProgramItsIconAndCategories) {
    const std::string text = ReadFile("io.github.zelvonaquindo.ZelvonaQuindoSimulator.desktop");
    ASSERT_TRUE(IsUtf8(text));
    std::istringstream lines(text);
    std::string line;
    // The first line must be the group header; the loop below reads the keys after it.
    std::getline(lines, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    std::map<std::string, std::string> keys;
    while (std::getline(lines, line)) {
        // Blank lines and comment lines are skipped; every other line must hold a key=value pair.
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << "not a key: " << line;
        // emplace returns false for a key already seen, so a key written twice fails.
        EXPECT_TRUE(keys.emplace(line.substr(0, eq), line.substr(eq + 1)).second)
            << "twice: " << line;
    }
    // operator[] inserts an empty value for an absent key, so a missing key fails as a mismatch
    // instead of throwing.
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Zelvona Quindo Simulator");
    // Only requires that a Japanese name is present, whatever its wording.
    EXPECT_FALSE(keys["Name[ja]"].empty());
    EXPECT_EQ(keys["Exec"], "zqsim");
    EXPECT_EQ(keys["Icon"], "io.github.zelvonaquindo.ZelvonaQuindoSimulator");
    EXPECT_EQ(keys["Categories"], "Game;Simulation;");
    EXPECT_EQ(keys["Terminal"], "false");
}

// ---- readme.txt ---------------------------------------------------------

// The guide is UTF-8 and covers every control, menu item and figure the
// user sees, with the figures of the settings.
TEST(Readme, ExplainsEveryControlAndFigure) {
    const std::string text = ReadFile("readme.txt");
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(IsUtf8(text));
    // A UTF-8 byte-order mark at the start would still pass IsUtf8, so it is ruled out separately.
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
    const char* mentioned[] = {
        "Start",
        "Stop",
        "End",
        "高確率",
        "低確率",
        "転落抽選前に止める",
        "ゼル抽選前に止める",
        "転落するまで続行",
        "メイン基板設定",
        "サブ基板設定",
        "抽選履歴(直近)",
        "表示なし",
        "25回",
        "500回",
        "回転数",
        "平均継続回数",
        "回中ゼル当選",
        "ハズレ回数",
        "上乗せあり",
        "上乗せなし",
        "平均ゼル連数",
        "当選回数",
        "設定データ",
        "転落率",
        "ゼル当選率",
        "終了(X)",
        "Sound(S)",
        "ReadMeを開く(R)",
        "ﾊﾞｰｼﾞｮﾝ情報(V)",
        "一括シミュレーション(B)",
        "設定比較(C)",
        "CSV 保存",
        "表をコピー",
        "zqsim-batch --help",
        "--exact-only",
        "記録 (カウンター)(K)",
        "取り消し",
        "記録しない",
        "--session FILE",
        "REGの転落抽選です",
        "ゼル抽選です",
        // Figures of the settings.
        "1/439.839",
        "1/819.200",
        "1/7.298",
        "1/64.000",
        "1/205.442",
        "1/348.596",
        "1/243.628",
        "1/4.655",
        "1/3.241",
        "1/2.438",
        "1/2.016",
        "1/1.652",
        "1/1.085",
        "1/2.0",
        "1/25.6",
        "1/4.0",
        "6.00",
        "5.00",
        "1.81",
    };
    // A plain byte search. Since both the text and the words are UTF-8, any word found is a whole
    // match.
    for (const char* word : mentioned) EXPECT_NE(text.find(word), std::string::npos) << word;
}

}  // namespace
