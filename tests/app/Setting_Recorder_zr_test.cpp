/*
 * Checks how the recorder settings move between a Setting_Recorder_zr object, JSON with the keys
 * 1, 3, 5 and 9, and the file Setting_zr1.txt. SetUp points the process-wide writable directory at
 * a private one, so the settings class and the file helpers meet in the same place. Tests fill an
 * object with make(), save or load it, then compare the raw file text or the four members. The
 * rule behind most loading tests is that a missing or empty file leaves the object alone, while a
 * file with content replaces all four members, absent keys reading as "" or 0.
 */
#include "app/Setting_Recorder_zr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CFileFunc.h"
#include "engine/base/FileUtils.h"
#include "files/Files.h"
#include "net/CommMsg_kk.h"
#include "net/JsonFunc_std.h"

namespace {

// Every test works in its own data directory under a fresh temporary
// directory; the real home is never touched.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "settings_XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable buffer ending in a zero byte.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(::mkdtemp(buf.data()), nullptr);
        root_ = buf.data();
        // The slash at the end matters: file_path() appends the file name directly.
        data_dir_ = root_ + "/data/";
        engine::FileUtils::set_writable_directory(data_dir_);
    }
    void TearDown() override {
        // This setting outlives the fixture, so it is moved off the test's data directory before
        // the files go.
        engine::FileUtils::set_writable_directory(root_ + "/after-test");
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    std::string file_path() const { return data_dir_ + "Setting_zr1.txt"; }

    // Write_stdstr returns the full path it wrote, which is compared here. A mismatch fails the
    // test but returns from this helper only; the caller's next line still runs.
    void put_file(const std::string& text) {
        ASSERT_EQ(CFileFunc::Write_stdstr("Setting_zr1.txt", text), file_path());
    }

    // A missing file reads as "", so a match with non-empty text also shows that the file exists.
    std::string file_text() const { return CFileFunc::Read_stdstr("Setting_zr1.txt"); }

    std::vector<std::string> data_entries() const { return test_files::dir_entries(data_dir_); }

    // Sets all four members. Loading tests pass values unlike those in the file, so that a member
    // the load left untouched shows up.
    static Setting_Recorder_zr make(const std::string& ip, const std::string& code, int number,
                                    int language) {
        Setting_Recorder_zr s;
        s.set_strServerIP(ip);
        s.set_strPassword_jion(code);
        s.set_iRecorderNum(number);
        s.set_iLanguageCode_(language);
        return s;
    }

    // Uses EXPECT, not ASSERT, so one wrong member does not hide the others.
    static void expect_values(const Setting_Recorder_zr& s, const std::string& ip,
                              const std::string& code, int number, int language) {
        EXPECT_EQ(s.get_strServerIP(), ip);
        EXPECT_EQ(s.get_strPassword_jion(), code);
        EXPECT_EQ(s.get_iRecorderNum(), number);
        EXPECT_EQ(s.get_iLanguageCode_(), language);
    }

    std::string root_;
    std::string data_dir_;
};

// Taken from the program's own message class, so the tests follow its default address instead of
// repeating it.
const std::string kDefaultIp = CommMsg_kk(0).getIP_zrServer();

TEST_F(SettingsFile, InitialValuesAreDefaultAddressAndNothingChosen) {
    expect_values(Setting_Recorder_zr(), kDefaultIp, "", 0, -1);
}

// One save: the four values and the exact file text expected. The name becomes part of the test's
// name, so it must be unique and hold only letters and digits.
struct SaveCase {
    const char* name;
    const char* ip;
    const char* code;
    int number;
    int language;
    const char* file;
};

class SavedFile : public SettingsFile, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SavedFile, IsOneCompactLineOfNumberedKeys) {
    const SaveCase& c = GetParam();
    Setting_Recorder_zr s = make(c.ip, c.code, c.number, c.language);
    s.File_SaveLoad_Setting_Recorder_zr(true);
    // Compares the whole text, so key order, the absence of spaces and the final newline are all
    // fixed.
    EXPECT_EQ(file_text(), c.file);

    // The new object starts with the default address and language -1. For "{}" the load must
    // therefore change them to "" and 0, the very values whose keys were left out.
    Setting_Recorder_zr loaded;
    loaded.File_SaveLoad_Setting_Recorder_zr(false);
    expect_values(loaded, c.ip, c.code, c.number, c.language);
}

// An empty text or a 0 writes no key, while negative numbers such as -4 are written. In the last
// case the quote, backslash and newline are escaped, so the file stays one line, and 2147483647 is
// the largest 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedFile,
    ::testing::Values(
        SaveCase{"AllFour", "127.0.0.9", "ab12", 3, 1,
                 "{\"1\":\"127.0.0.9\",\"3\":\"ab12\",\"5\":3,\"9\":1}\n"},
        // A Chinese terminal has no key 9, one without a number no key 5.
        SaveCase{"ChineseWithoutNumber", "127.0.0.9", "ab12", 0, 0,
                 "{\"1\":\"127.0.0.9\",\"3\":\"ab12\"}\n"},
        // "Not chosen" is written, so it survives a restart.
        SaveCase{"NotChosenLanguage", "127.0.0.9", "", 12, -1,
                 "{\"1\":\"127.0.0.9\",\"5\":12,\"9\":-1}\n"},
        SaveCase{"NoAddressNegativeNumber", "", "", -4, 2, "{\"5\":-4,\"9\":2}\n"},
        SaveCase{"NothingToWrite", "", "", 0, 0, "{}\n"},
        SaveCase{"EscapedTextAndLargestNumber", "127.0.0.1", "码\"\\\n", 2147483647, 1,
                 "{\"1\":\"127.0.0.1\",\"3\":\"\\u7801\\\"\\\\\\n\",\"5\":2147483647,\"9\":1}\n"}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, SavingZeroNumberAndChineseThenLoadingGivesZeroForBoth) {
    make("127.0.0.9", "ab", 0, 0).File_SaveLoad_Setting_Recorder_zr(true);
    // Starts from 5 and -1, so the zeros expected below can only come from the absent keys 5 and
    // 9.
    Setting_Recorder_zr s = make("x", "y", 5, -1);
    s.File_SaveLoad_Setting_Recorder_zr(false);
    expect_values(s, "127.0.0.9", "ab", 0, 0);
}

TEST_F(SettingsFile, MissingFileKeepsCurrentValues) {
    Setting_Recorder_zr fresh;
    fresh.File_SaveLoad_Setting_Recorder_zr(false);
    expect_values(fresh, kDefaultIp, "", 0, -1);
    Setting_Recorder_zr s = make("127.0.0.5", "code", 4, 1);
    s.File_SaveLoad_Setting_Recorder_zr(false);
    expect_values(s, "127.0.0.5", "code", 4, 1);
}

// Zero bytes count as no settings at all. A file holding just a newline does not: it is among the
// NastyFile cases and clears every member.
TEST_F(SettingsFile, EmptyFileKeepsCurrentValues) {
    put_file("");
    Setting_Recorder_zr s;
    s.File_SaveLoad_Setting_Recorder_zr(false);
    expect_values(s, kDefaultIp, "", 0, -1);
}

// Loading does not merge: the address, code and language of the object are lost although the file
// names only key 5.
TEST_F(SettingsFile, FileWithSomeKeysClearsTheOthers) {
    put_file("{\"5\":7}\n");
    Setting_Recorder_zr s = make("127.0.0.5", "code", 4, 1);
    s.File_SaveLoad_Setting_Recorder_zr(false);
    expect_values(s, "", "", 7, 0);
}

// Truncation, not rounding: 2.9 gives 2 and 1.5 gives 1.
TEST_F(SettingsFile, RealNumbersAreTruncated) {
    put_file("{\"5\":2.9,\"9\":1.5}");
    Setting_Recorder_zr s;
    s.File_SaveLoad_Setting_Recorder_zr(false);
    expect_values(s, "", "", 2, 1);
}

// The parameter is a std::string rather than a char pointer, so the case made of three zero bytes
// arrives whole.
class NastyFile : public SettingsFile, public ::testing::WithParamInterface<std::string> {};

TEST_P(NastyFile, ReadsAsDefaultsWithoutThrowing) {
    put_file(GetParam());
    Setting_Recorder_zr s = make("127.0.0.5", "code", 4, 1);
    EXPECT_NO_THROW(s.File_SaveLoad_Setting_Recorder_zr(false));
    // Not JSON, or JSON of the wrong shape: every member reads as "" or 0,
    // the server address included.
    expect_values(s, "", "", 0, 0);
}

// Nests without content: "[", "]" and 3 give "[[[]]]". With an opening that ends in a colon the
// innermost value is missing, so that text is not valid JSON either.
std::string deep(const std::string& open, const std::string& close, int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// Numbers outside the int range read as 0, neither clamped nor wrapped: 2147483648 is one too
// many, -2147483649 one too few. Values of another type are not converted, so "7" as text is 0.
// Keys must match exactly: "01" is not key 1. A cut-off object yields nothing, even for a key that
// was complete.
INSTANTIATE_TEST_SUITE_P(
    Cases, NastyFile,
    ::testing::Values("not json", "{", "{\"1\":\"127.0.0.9\"", "[1,2,3]",
                      "[\"127.0.0.9\",\"ab\",3,1]", "42", "-1", "\"127.0.0.9\"", "null", "true",
                      "\n", std::string("\0\0\0", 3), "\xEF\xBB\xBF\xFF\xFE",
                      deep("[", "]", 100000), deep("{\"1\":", "}", 100000),
                      "{\"1\":" + deep("[", "]", 500) + "}", "{\"5\":1e400,\"9\":-1e400}",
                      "{\"5\":99999999999999999999,\"9\":-99999999999999999999}",
                      "{\"5\":2147483648,\"9\":-2147483649}", "{\"5\":18446744073709551615}",
                      "{\"1\":5,\"3\":[1],\"5\":\"7\",\"9\":{\"a\":1}}",
                      "{\"1\":null,\"3\":null,\"5\":null,\"9\":null}",
                      "{\"1\":true,\"3\":{},\"5\":[],\"9\":\"1\"}",
                      "{\"01\":\"x\",\"5 \":3,\"09\":1}"),
    [](const ::testing::TestParamInfo<std::string>& info) {
        return "Shape" + std::to_string(info.index);
    });

TEST_F(SettingsFile, ReadingNonObjectValuesDirectlyNeverThrows) {
    // The loop variable is a copy because the list's elements are const and Data_2_Json takes a
    // pointer to a value it may change.
    for (Json::Value v : {Json::Value(Json::arrayValue), Json::Value(3), Json::Value("x"),
                          Json::Value(true), Json::Value(2.5), Json::Value()}) {
        Setting_Recorder_zr s = make("127.0.0.5", "code", 4, 1);
        EXPECT_NO_THROW(s.Data_2_Json(&v, false));
        expect_values(s, "", "", 0, 0);
    }
    Setting_Recorder_zr s;
    EXPECT_NO_THROW(s.Data_2_Json(nullptr, false));
    EXPECT_NO_THROW(s.Data_2_Json(nullptr, true));
}

TEST_F(SettingsFile, SaveWritesNumberedKeysIntoTheValue) {
    // Starts as a null value; saving turns it into an object. The empty code adds no key 3.
    Json::Value v;
    make("127.0.0.9", "", 8, -1).Data_2_Json(&v, true);
    EXPECT_EQ(JsonFunc_std::to_string(&v), "{\"1\":\"127.0.0.9\",\"5\":8,\"9\":-1}\n");
}

// The mask is cleared so that mode 0600 must come from the save itself, and restored before the
// first ASSERT, which could leave the test early.
TEST_F(SettingsFile, FileIsOwnerOnlyAndReplacedWithoutLeftovers) {
    ::mode_t old_mask = ::umask(0);
    // The old file is made readable for everyone, so a save that kept its mode would be noticed.
    put_file("old");
    ::chmod(file_path().c_str(), 0644);
    make("127.0.0.9", "secret", 1, 1).File_SaveLoad_Setting_Recorder_zr(true);
    ::umask(old_mask);
    struct stat st {};
    ASSERT_EQ(::stat(file_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(data_entries(), std::vector<std::string>({"Setting_zr1.txt"}));
    EXPECT_EQ(file_text(), "{\"1\":\"127.0.0.9\",\"3\":\"secret\",\"5\":1,\"9\":1}\n");
}

TEST_F(SettingsFile, FailedSaveKeepsTheOldFile) {
    make("127.0.0.9", "old", 1, 1).File_SaveLoad_Setting_Recorder_zr(true);
    std::string before = file_text();
    // A file size limit makes the write fail, also for root.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, since without privileges a lowered hard limit could not be raised
    // again. Four bytes is less than the text to be saved.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    make("127.0.0.10", "a-much-longer-join-code", 2, 0).File_SaveLoad_Setting_Recorder_zr(true);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(file_text(), before);
    EXPECT_EQ(data_entries(), std::vector<std::string>({"Setting_zr1.txt"}));
    Setting_Recorder_zr s;
    s.File_SaveLoad_Setting_Recorder_zr(false);
    expect_values(s, "127.0.0.9", "old", 1, 1);
}

TEST_F(SettingsFile, SaveIntoUnwritableDirectoryKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
    make("127.0.0.9", "old", 1, 1).File_SaveLoad_Setting_Recorder_zr(true);
    // The directory can be read and entered but takes no new entries. The old file itself stays
    // writable, so a save that overwrote it in place would succeed and fail this test. The mode is
    // restored below so that TearDown can delete the files.
    ASSERT_EQ(::chmod(data_dir_.c_str(), 0500), 0);
    make("127.0.0.10", "new", 2, 0).File_SaveLoad_Setting_Recorder_zr(true);
    ::chmod(data_dir_.c_str(), 0700);
    Setting_Recorder_zr s;
    s.File_SaveLoad_Setting_Recorder_zr(false);
    expect_values(s, "127.0.0.9", "old", 1, 1);
    EXPECT_EQ(data_entries(), std::vector<std::string>({"Setting_zr1.txt"}));
}

TEST_F(SettingsFile, DataDirectoryIsCreatedOnFirstSave) {
    // Two levels that the test does not create, given without a final slash.
    engine::FileUtils::set_writable_directory(root_ + "/x/y");
    make("127.0.0.9", "", 0, 1).File_SaveLoad_Setting_Recorder_zr(true);
    EXPECT_EQ(CFileFunc::Read_stdstr("Setting_zr1.txt"), "{\"1\":\"127.0.0.9\",\"9\":1}\n");
}

TEST_F(SettingsFile, FileHelpersUseTheDirectoryPathFollowedByTheName) {
    EXPECT_EQ(CFileFunc::Write_stdstr("other.txt", "abc"), data_dir_ + "other.txt");
    EXPECT_EQ(CFileFunc::Read_stdstr("other.txt"), "abc");
    // A missing file gives "" and no error, the same result as an empty file.
    EXPECT_EQ(CFileFunc::Read_stdstr("missing.txt"), "");
}

}  // namespace
