/*
 * Checks how a font lookup chooses between a font file shipped under a root directory, the
 * installed system family, and a memo file that remembers an earlier system answer. The plain
 * tests call the locator without a memo, while the FontMemoTest fixture passes one and compares
 * the result with a reference lookup made in SetUp. Helpers forge memo lines and a tiny collection
 * file inside a temporary directory, so a path in that directory proves that the answer came from
 * the memo. The system lookups need the real family installed, or the assertions on found fail.
 */
#include "engine/base/FontLocator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/FontMemo.h"

namespace fs = std::filesystem;

namespace {

// Owns a fresh directory for one test and deletes it with its contents on destruction. A
// constructor cannot use ASSERT, so failure shows as an empty path, which the tests check before
// they build file names from it.
class TempRoot {
public:
    TempRoot() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string, and after success it holds the real directory name.
        std::string pattern = (fs::temp_directory_path() / "font_locator_XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempRoot() {
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(FontLocator, ShippedFontWinsOverTheSystemFont) {
    TempRoot root;
    ASSERT_FALSE(root.path().empty());
    fs::create_directories(fs::path(root.path()) / "fonts");
    std::string shipped = root.path() + "/" + engine::FontLocator::kShippedFont;
    // The contents are no font at all, so success here shows that locate decides without parsing
    // the file.
    std::ofstream(shipped) << "not parsed by the locator";

    engine::FontLookup f = engine::FontLocator::locate(root.path(), engine::FontStyle::Regular);
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.path, shipped);
    EXPECT_EQ(f.index, 0);
    EXPECT_TRUE(f.error.empty());
}

TEST(FontLocator, WithoutAShippedFontTheSystemFaceIsUsed) {
    TempRoot root;
    ASSERT_FALSE(root.path().empty());
    for (engine::FontStyle style : {engine::FontStyle::Regular, engine::FontStyle::Bold}) {
        engine::FontLookup f = engine::FontLocator::locate(root.path(), style);
        ASSERT_TRUE(f.found) << f.error;
        EXPECT_TRUE(fs::is_regular_file(f.path)) << f.path;
        EXPECT_GE(f.index, 0);
        // The root holds no font, so a path inside it could not have come from the system lookup.
        EXPECT_EQ(f.path.find(root.path()), std::string::npos);
    }
}

TEST(FontLocator, RegularAndBoldAreDifferentFaces) {
    engine::FontLookup regular = engine::FontLocator::find_system(
        engine::FontLocator::kSystemFamily, engine::FontStyle::Regular);
    engine::FontLookup bold = engine::FontLocator::find_system(engine::FontLocator::kSystemFamily,
                                                               engine::FontStyle::Bold);
    ASSERT_TRUE(regular.found) << regular.error;
    ASSERT_TRUE(bold.found) << bold.error;
    // Compares paths, not indexes: the two styles are expected in separate files, so two faces of
    // one file would fail here.
    EXPECT_NE(regular.path, bold.path);
}

// Fontconfig normally offers its closest match for an unknown name. The lookup must report failure
// instead, with an error naming both the requested family and the package to install.
TEST(FontLocator, MissingFamilyIsNotReplacedByAFallbackFont) {
    engine::FontLookup f =
        engine::FontLocator::find_system("Quenlar Imaginary Sans 9000", engine::FontStyle::Regular);
    EXPECT_FALSE(f.found);
    EXPECT_TRUE(f.path.empty());
    EXPECT_NE(f.error.find("Quenlar Imaginary Sans 9000"), std::string::npos) << f.error;
    EXPECT_NE(f.error.find("fonts-noto-cjk"), std::string::npos) << f.error;
}

TEST(FontLocator, EmptyFamilyIsNotFound) {
    engine::FontLookup f = engine::FontLocator::find_system("", engine::FontStyle::Bold);
    EXPECT_FALSE(f.found);
    EXPECT_NE(f.error.find("fonts-noto-cjk"), std::string::npos);
}

// A stand-in for a font collection of `faces` faces: the memo reads no more
// of a file than its collection header.
std::string write_collection(const std::string& path, int faces) {
    std::ofstream f(path, std::ios::binary);
    // The explicit length 11 keeps the embedded zero bytes. They are the tag, the version and the
    // first three bytes of a big-endian face count, and the appended char is its lowest byte, so
    // faces = 2 gives 0 0 0 2. This works for counts up to 255.
    f << std::string("ttcf\0\1\0\0\0\0\0", 11) << static_cast<char>(faces) << "padding";
    return path;
}

// One memo line for `path` as it is now, with its size and time moved by
// the deltas.
std::string memo_line(const std::string& path, int index, const char* style = "regular",
                      std::int64_t size_delta = 0, std::int64_t mtime_delta = 0) {
    // Zeroed first because the result of stat is not checked, and one case passes a path that does
    // not exist.
    struct stat st {};
    stat(path.c_str(), &st);
    // Whole nanoseconds, so 5 s and 7 ns become 5000000007 and an mtime_delta of 1 is the smallest
    // possible change.
    const std::int64_t mtime =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return std::string(engine::FontLocator::kSystemFamily) + "\t" + style + "\t" +
           std::to_string(index) + "\t" + std::to_string(st.st_size + size_delta) + "\t" +
           std::to_string(mtime + mtime_delta) + "\t" + path + "\n";
}

// Gives each test its own memo path, a two-face fake collection, and the system's regular face as
// the reference answer. SetUp does not create the memo file, so a test starts without one unless
// it writes it.
class FontMemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root_.path().empty());
        memo_ = root_.path() + "/font-faces.txt";
        fake_ = write_collection(root_.path() + "/fake.ttc", 2);
        system_ = engine::FontLocator::find_system(engine::FontLocator::kSystemFamily,
                                                   engine::FontStyle::Regular);
        ASSERT_TRUE(system_.found) << system_.error;
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next lookup reads it.
    void write_memo(const std::string& text) { std::ofstream(memo_, std::ios::binary) << text; }
    engine::FontLookup find(engine::FontStyle style = engine::FontStyle::Regular) {
        return engine::FontLocator::find_system(engine::FontLocator::kSystemFamily, style, memo_);
    }

    TempRoot root_;
    std::string memo_, fake_;
    engine::FontLookup system_;
};

TEST_F(FontMemoTest, ARememberedFaceIsUsedWithoutAskingFontconfig) {
    // fontconfig would never answer with a file in a temporary directory.
    write_memo("font-faces 1\n" + memo_line(fake_, 1));
    const engine::FontLookup f = find();
    EXPECT_TRUE(f.found);
    EXPECT_TRUE(f.remembered);
    EXPECT_EQ(f.path, fake_);
    EXPECT_EQ(f.index, 1);
}

// The first lookup finds no memo, asks the system and writes the answer down; the second must
// return the same path and index from the memo.
TEST_F(FontMemoTest, AFirstLookupIsRememberedForTheNextStart) {
    const engine::FontLookup first = find();
    EXPECT_FALSE(first.remembered);
    EXPECT_EQ(first.path, system_.path);
    const engine::FontLookup second = find();
    EXPECT_TRUE(second.remembered);
    EXPECT_EQ(second.path, system_.path);
    EXPECT_EQ(second.index, system_.index);
}

// Each case must be rejected without an error, answered by the system lookup, and replaced by a
// memo that the following lookup accepts.
TEST_F(FontMemoTest, AStaleOrDamagedMemoFallsBackToTheLookupAndIsRepaired) {
    const std::string single = root_.path() + "/single.otf";
    std::ofstream(single) << "OTTO and the rest of a single font";
    const std::string good = memo_line(fake_, 1);
    struct Case {
        const char* what;
        std::string memo;
    };
    // The face cases depend on the file's own header: the fake collection has faces 0 and 1, so
    // index 2 is out of range, and a file without the ttcf tag has just face 0. The shortened line
    // lacks its final newline, which marks a write that did not finish.
    const Case cases[] = {
        {"no memo at all", ""},
        {"another version's header", "font-faces 2\n" + good},
        {"no header", good},
        {"file grown since", "font-faces 1\n" + memo_line(fake_, 1, "regular", 1)},
        {"file modified since", "font-faces 1\n" + memo_line(fake_, 1, "regular", 0, 1)},
        {"file gone", "font-faces 1\n" + memo_line(root_.path() + "/gone.ttc", 0)},
        {"directory for a file", "font-faces 1\n" + memo_line(root_.path(), 0)},
        {"face past the collection", "font-faces 1\n" + memo_line(fake_, 2)},
        {"second face of a single font", "font-faces 1\n" + memo_line(single, 1)},
        {"line cut short", "font-faces 1\n" + good.substr(0, good.size() - 1)},
        {"negative index", "font-faces 1\n" + memo_line(fake_, -1)},
        {"too few fields", "font-faces 1\nNoto Sans CJK SC\tregular\t0\t12\n"},
        {"size not a number", "font-faces 1\nNoto Sans CJK SC\tregular\t0\t12x\t5\t/x\n"},
        {"size past 64 bits",
         "font-faces 1\nNoto Sans CJK SC\tregular\t0\t99999999999999999999999\t5\t/x\n"},
        {"binary noise", std::string("font-faces 1\n\0\xff\t\t\t\t\t\n\x80", 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round leaves a repaired memo behind, which would otherwise be remembered
        // here. An empty memo string means that no file is written.
        std::filesystem::remove(memo_);
        if (!c.memo.empty()) write_memo(c.memo);
        const engine::FontLookup f = find();
        EXPECT_TRUE(f.found) << f.error;
        EXPECT_FALSE(f.remembered);
        EXPECT_EQ(f.path, system_.path);
        const engine::FontLookup again = find();
        EXPECT_TRUE(again.remembered);
        EXPECT_EQ(again.path, system_.path);
    }
}

// The regular line is off by one nanosecond and gets rewritten, while the bold line is still
// valid. Bold must still yield the fake file afterwards, so the repair has to carry over lines of
// other styles.
TEST_F(FontMemoTest, RepairingOneStyleKeepsTheOther) {
    write_memo("font-faces 1\n" + memo_line(fake_, 1, "bold") +
               memo_line(fake_, 1, "regular", 0, 1));
    EXPECT_FALSE(find(engine::FontStyle::Regular).remembered);
    const engine::FontLookup bold = find(engine::FontStyle::Bold);
    EXPECT_TRUE(bold.remembered);
    EXPECT_EQ(bold.path, fake_);
}

TEST_F(FontMemoTest, AFamilyNoLongerFoundIsForgotten) {
    const std::string missing = "Quenlar Imaginary Sans 9000";
    engine::FontLookup fake;
    fake.found = true;
    fake.path = fake_;
    ASSERT_TRUE(engine::FontMemo(memo_).store(missing, engine::FontStyle::Regular, fake));
    // Appending changes the file's size, so the stored entry no longer matches. With no such
    // family installed there is nothing to replace it with, and the memo shrinks to its header.
    std::ofstream(fake_, std::ios::app) << "changed";
    EXPECT_FALSE(
        engine::FontLocator::find_system(missing, engine::FontStyle::Regular, memo_).found);
    std::ifstream in(memo_);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "font-faces 1\n");
}

}  // namespace
