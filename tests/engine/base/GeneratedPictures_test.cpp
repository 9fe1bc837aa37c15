// The pictures drawn at build time: the list names every file the screens
// load, and each listed file is a real RGBA PNG of a sensible size. Read at
// the byte level so that this test needs no SDL.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

#if defined(TT_PICTURE_LIST) && defined(TT_RESOURCE_ROOT)
// Both macros have to come from the build. Without them the empty paths keep the code compiling
// and the fixture skips its tests.
constexpr bool kHavePictures = true;
const char* const kListPath = TT_PICTURE_LIST;
const char* const kResourceRoot = TT_RESOURCE_ROOT;
#else
constexpr bool kHavePictures = false;
const char* const kListPath = "";
const char* const kResourceRoot = "";
#endif

// Reads one picture name per line, dropping a trailing carriage return first so that a CRLF blank
// line also counts as empty. Lines starting with # are skipped. A file that cannot be opened
// yields an empty list, which SetUp reports.
std::vector<std::string> read_list() {
    std::ifstream in(kListPath);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        out.push_back(line);
    }
    return out;
}

// Returns at most limit bytes. The buffer is cut to the count actually read, so a short file gives
// a shorter string and a missing one an empty string; callers detect both by size.
std::string read_bytes(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string out(limit, '\0');
    in.read(out.data(), std::streamsize(limit));
    out.resize(std::size_t(in.gcount()));
    return out;
}

// Each char goes through uint8_t first, since a signed char of 0x80 or more would otherwise spread
// its sign bits over the higher bytes. Bytes 0 0 1 0 give 256. The caller must make sure that at +
// 3 lies inside the string.
std::uint32_t big_endian(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) |
           (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

// The other fields stay zero unless valid is true, so check valid before relying on them.
struct PngHeader {
    bool valid = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int colour_type = 0;
};

PngHeader read_png_header(const std::string& path) {
    PngHeader h;
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk: 4 for its length, 4 for its
    // type, 13 of data and 4 of checksum. The checksum is not compared.
    std::string b = read_bytes(path, 33);
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    // The size test comes first because the later reads index up to byte 25 without a check of
    // their own. PNG fixes the IHDR data length at 13.
    if (b.size() < 33 || b.compare(0, 8, kSignature) != 0 || big_endian(b, 8) != 13 ||
        b.compare(12, 4, "IHDR") != 0) {
        return h;
    }
    h.valid = true;
    // The IHDR data starts at 8 + 4 + 4 = 16: width at 16, height at 20, then one byte each for
    // bit depth at 24 and colour type at 25.
    h.width = big_endian(b, 16);
    h.height = big_endian(b, 20);
    h.bit_depth = std::uint8_t(b[24]);
    h.colour_type = std::uint8_t(b[25]);
    return h;
}

// Every picture name the screens build, written out from their patterns.
std::set<std::string> names_the_screens_load() {
    std::set<std::string> n;
    auto add = [&](const std::string& s) { n.insert(s); };
    // Adds the two states of a picture that can be switched, so the stem "image/zr_checkbox"
    // yields names ending in _off.png and _on.png.
    auto both = [&](const std::string& stem) {
        add(stem + "_off.png");
        add(stem + "_on.png");
    };
    for (const char* s : {"button_back_blue", "button_back_green", "edit_back", "tray_back",
                          "listctrlback", "seat_back_vul_noframe", "seat_back_novul_noframe",
                          "btn_back_transparent_dlgnormal", "dlgback_mask"}) {
        add(std::string("image/") + s + ".png");
    }
    both("image/zr_checkbox");
    both("image/CheckButton");
    // Not a screen's: the desktop entry's icon, installed beside the program.
    add("image/app_icon.png");
    for (int k : {0, 1, 2, 3, 4, 35, 36, 37}) {
        add("image/bidbox/tray_bidlist_suit_" + std::to_string(k) + ".png");
    }
    add("image/bidbox/alert_byTray_self.png");
    add("image/bidbox/alert_byTray_pd.png");
    add("image/bidbox/bidbox_back.png");
    for (int level = 0; level <= 10; ++level) {
        both("image/bidbox_big/level_" + std::to_string(level));
    }
    for (int s = 0; s <= 4; ++s) {
        both("image/bidbox_big/suit_" + std::to_string(s));
        both("image/input_contract/bidcard_suit_" + std::to_string(s));
    }
    both("image/bidbox_big/alert");
    add("image/bidbox_big/TableScreen.png");
    for (int s = 0; s <= 3; ++s) {
        both("image/lead/suit_" + std::to_string(s));
    }
    // Ranks have just an _off picture, so the shape test further down finds no partner for them
    // and passes them over.
    for (int rank = 2; rank <= 14; ++rank) {
        add("image/lead/rank_" + std::to_string(rank) + "_off.png");
    }
    add("image/input_contract/back.png");
    for (int k : {35, 36, 37}) {
        both("image/input_contract/bidcard_" + std::to_string(k));
    }
    return n;
}

class GeneratedPictures : public ::testing::Test {
protected:
    // A skip or a fatal failure in SetUp keeps the test body from running, so the tests below can
    // rely on a list with entries.
    void SetUp() override {
        if (!kHavePictures) {
            GTEST_SKIP() << "built without the picture generator (no SDL2)";
        }
        list_ = read_list();
        ASSERT_FALSE(list_.empty()) << "cannot read " << kListPath;
    }
    std::vector<std::string> list_;
};

// Compares in both directions, so a new screen picture must be added to the build list and to the
// names above together. The vector keeps duplicates that the set drops, which is why the two sizes
// are compared first.
TEST_F(GeneratedPictures, ListNamesExactlyThePicturesTheScreensLoad) {
    std::set<std::string> listed(list_.begin(), list_.end());
    EXPECT_EQ(listed.size(), list_.size()) << "a picture is listed twice";
    std::set<std::string> expected = names_the_screens_load();
    for (const std::string& name : expected) {
        EXPECT_EQ(listed.count(name), 1u) << "not listed: " << name;
    }
    for (const std::string& name : listed) {
        EXPECT_EQ(expected.count(name), 1u) << "listed but loaded by no screen: " << name;
    }
}

TEST_F(GeneratedPictures, EveryListedPictureIsAnRgbaPngOfPlausibleSize) {
    for (const std::string& name : list_) {
        PngHeader h = read_png_header(std::string(kResourceRoot) + "/" + name);
        // Fatal, because the header of an invalid file holds zeros and the checks after it would
        // add misleading failures.
        ASSERT_TRUE(h.valid) << name << " is missing or not a PNG";
        EXPECT_GE(h.width, 8u) << name;
        EXPECT_GE(h.height, 8u) << name;
        EXPECT_LE(h.width, 1024u) << name;
        EXPECT_LE(h.height, 1024u) << name;
        EXPECT_EQ(h.bit_depth, 8) << name;
        // Colour type 6 is the PNG code for truecolour with alpha.
        EXPECT_EQ(h.colour_type, 6) << name << " has no alpha channel";
    }
}

TEST_F(GeneratedPictures, OffAndOnPicturesOfABoxHaveTheSameShape) {
    // A check box keeps its size when it is ticked; a picture pair of two
    // shapes would make the box jump.
    for (const std::string& name : list_) {
        std::size_t at = name.rfind("_off.png");
        // Accepts the text just as a suffix: it is 8 characters long, so in
        // "image/zr_checkbox_off.png" it is found at 17, and 17 + 8 equals the length 25.
        if (at == std::string::npos || at + 8 != name.size()) {
            continue;
        }
        std::string on = name.substr(0, at) + "_on.png";
        if (std::find(list_.begin(), list_.end(), on) == list_.end()) {
            continue;
        }
        PngHeader a = read_png_header(std::string(kResourceRoot) + "/" + name);
        PngHeader b = read_png_header(std::string(kResourceRoot) + "/" + on);
        EXPECT_EQ(a.width, b.width) << name;
        EXPECT_EQ(a.height, b.height) << name;
    }
}

// Does not use the fixture, so it runs even in a build without pictures. The text has 44 bytes and
// therefore fails on the signature rather than on the length; the absent file fails on the length.
TEST(PngHeaderReader, RejectsAFileThatIsNotAPng) {
    std::string path = ::testing::TempDir() + "not_a_picture.png";
    std::ofstream(path, std::ios::binary) << "GIF89a definitely not a png, but long enough";
    EXPECT_FALSE(read_png_header(path).valid);
    EXPECT_FALSE(read_png_header(path + ".absent").valid);
}

}  // namespace
