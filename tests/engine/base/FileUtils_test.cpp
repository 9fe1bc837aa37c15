/*
 * Runs engine::FileUtils against the real file system: where its writable directory lies, reading
 * whole files, replacing a file atomically, and choosing a language from the locale variables.
 * Each FileUtilsTest case works in its own temporary directory with HOME pointing into it. The
 * environment, umask, working directory, file size limit and FileUtils' directory override belong
 * to the whole process, so tests put back what they change and must not run in parallel threads.
 */
#include "engine/base/FileUtils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/Files.h"

namespace {

using test_files::dir_entries;

using engine::FileUtils;
using engine::Language;

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end.
class TempDir {
public:
    // mkdtemp replaces the XXXXXX in the buffer it is given, so it needs a writable,
    // NUL-terminated copy of the pattern. On failure path_ stays empty, which SetUp checks for.
    TempDir() {
        std::string pattern = ::testing::TempDir() + "fileutils_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        char* made = ::mkdtemp(buf.data());
        if (made != nullptr) path_ = made;
    }
    ~TempDir() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }

private:
    // Has no trailing slash, so users add "/" before a name.
    std::string path_;
};

// Saves the environment variables a test changes and puts them back.
class ScopedEnv {
public:
    // The values are copied because the pointer from getenv may stop being valid once the
    // environment changes. nullopt marks a variable that was unset, as opposed to one set to an
    // empty text.
    explicit ScopedEnv(std::vector<std::string> names) {
        for (const std::string& n : names) {
            const char* v = std::getenv(n.c_str());
            saved_[n] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // A null value unsets the variable. Nothing is saved here: only names given to a constructor
    // are restored, so a test must list each one it changes.
    static void set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// The result for a failed stat cannot equal a real mode, since real ones are cut down to the bits
// in 07777.
unsigned mode_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0xFFFFFFFFu;
    return st.st_mode & 07777;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Ignores whether the read worked; a missing file gives "" because read_file clears its output on
// failure.
std::string read_all(const std::string& path) {
    std::string out;
    FileUtils::read_file(path, out);
    return out;
}

// The closing chmod is needed because open applies the umask to a new file's mode and ignores the
// mode if the file exists. The ASSERT macros leave only this helper, not the calling test.
void put(const std::string& path, const std::string& text, mode_t mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    ::chmod(path.c_str(), mode);
}

// Members are destroyed in reverse order, so env_ restores the variables before tmp_ removes the
// directory. Both are constructed before SetUp runs, so the saved values are those from before the
// test.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tmp_.path().empty());
        // Nothing here may reach the real home directory.
        ScopedEnv::set("HOME", (tmp_.path() + "/home").c_str());
        ScopedEnv::set("XDG_DATA_HOME", nullptr);
        FileUtils::set_writable_directory(tmp_.path() + "/data");
    }
    // The override outlives the fixture, so without this the next test could start with a path
    // into a removed directory.
    void TearDown() override { FileUtils::set_writable_directory(""); }

    TempDir tmp_;
    ScopedEnv env_{{"HOME", "XDG_DATA_HOME", "LC_ALL", "LC_MESSAGES", "LANG"}};
};

// With umask 022 a directory requested as 0777 would end up as 0755. Expecting 0700 for "a" as
// well as "c" shows that the parents created on the way are owner-only too.
TEST_F(FileUtilsTest, WritableDirectoryCreatesNestedMissingDirectoriesOwnerOnly) {
    mode_t old_mask = ::umask(022);
    std::string dir = tmp_.path() + "/a/b/c";
    FileUtils::set_writable_directory(dir);
    EXPECT_EQ(FileUtils::writable_directory(), dir + "/");
    EXPECT_TRUE(is_directory(dir));
    EXPECT_EQ(mode_of(tmp_.path() + "/a"), 0700u);
    EXPECT_EQ(mode_of(dir), 0700u);
    ::umask(old_mask);
}

TEST_F(FileUtilsTest, OverrideEndsInExactlyOneSlash) {
    FileUtils::set_writable_directory(tmp_.path() + "/d/");
    EXPECT_EQ(FileUtils::writable_directory(), tmp_.path() + "/d/");
    FileUtils::set_writable_directory(tmp_.path() + "/d");
    EXPECT_EQ(FileUtils::writable_directory(), tmp_.path() + "/d/");
}

// An empty text removes the override from SetUp. The xdg directory does not exist yet, so both
// levels have to be created.
TEST_F(FileUtilsTest, WithoutOverrideFollowsXdgDataHome) {
    FileUtils::set_writable_directory("");
    ScopedEnv::set("XDG_DATA_HOME", (tmp_.path() + "/xdg").c_str());
    EXPECT_EQ(FileUtils::writable_directory(), tmp_.path() + "/xdg/table-terminal/");
    EXPECT_TRUE(is_directory(tmp_.path() + "/xdg/table-terminal"));
}

// The XDG rules accept only absolute paths, so the next choice applies, which is .local/share
// under HOME.
TEST_F(FileUtilsTest, RelativeXdgDataHomeIsIgnoredForHome) {
    FileUtils::set_writable_directory("");
    ScopedEnv::set("XDG_DATA_HOME", "relative/xdg");
    EXPECT_EQ(FileUtils::writable_directory(), tmp_.path() + "/home/.local/share/table-terminal/");
    EXPECT_TRUE(is_directory(tmp_.path() + "/home/.local/share/table-terminal"));
}

// With the override, XDG_DATA_HOME and HOME all absent, a path relative to the working directory
// is left.
TEST_F(FileUtilsTest, WithoutHomeUsesTheWorkingDirectory) {
    FileUtils::set_writable_directory("");
    ScopedEnv::set("HOME", nullptr);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(tmp_.path().c_str()), 0);
    // Must run while the working directory is the temporary one, or the new directory would appear
    // wherever the tests were started. The old directory is restored before the results are
    // checked.
    std::string dir = FileUtils::writable_directory();
    bool made = is_directory(tmp_.path() + "/table-terminal-data");
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(dir, "./table-terminal-data/");
    EXPECT_TRUE(made);
}

// The literal needs its length of 4, or it would end at the NUL. The 100000 added bytes make a
// result that stopped after a small buffer visible. An empty file is a success with "", unlike the
// failures in the next test.
TEST_F(FileUtilsTest, ReadFileGivesWholeContentIncludingNulBytes) {
    std::string path = tmp_.path() + "/f";
    std::string text("a\0b\n", 4);
    text += std::string(100000, 'x');
    put(path, text, 0600);
    std::string out = "stale";
    EXPECT_TRUE(FileUtils::read_file(path, out));
    EXPECT_EQ(out, text);
    put(path, "", 0600);
    EXPECT_TRUE(FileUtils::read_file(path, out));
    EXPECT_EQ(out, "");
}

// Linux lets a directory be opened for reading and fails only at the read, so an error after a
// successful open must also give false and an empty output.
TEST_F(FileUtilsTest, ReadFileOfMissingFileOrDirectoryFailsEmpty) {
    std::string out = "stale";
    EXPECT_FALSE(FileUtils::read_file(tmp_.path() + "/missing", out));
    EXPECT_EQ(out, "");
    out = "stale";
    EXPECT_FALSE(FileUtils::read_file(tmp_.path(), out));
    EXPECT_EQ(out, "");
}

// A umask of 0 removes no bits, so the 0600 must come from the writer itself. The directory
// listing shows that no temporary file is left beside the result.
TEST_F(FileUtilsTest, AtomicWriteCreatesOwnerOnlyFileWhateverTheUmask) {
    mode_t old_mask = ::umask(0);
    std::string path = tmp_.path() + "/settings";
    EXPECT_TRUE(FileUtils::write_file_atomic(path, "{\"3\":\"code\"}\n"));
    ::umask(old_mask);
    EXPECT_EQ(read_all(path), "{\"3\":\"code\"}\n");
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(dir_entries(tmp_.path()), std::vector<std::string>({"settings"}));
}

// The old text is longer, so writing over it without truncating would leave its tail. The mode
// must also drop from 0644 to 0600 and not be taken over from the old file.
TEST_F(FileUtilsTest, AtomicWriteReplacesAndTightensAnExistingFile) {
    std::string path = tmp_.path() + "/settings";
    put(path, "old content that is longer than the new one", 0644);
    EXPECT_TRUE(FileUtils::write_file_atomic(path, "new"));
    EXPECT_EQ(read_all(path), "new");
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(dir_entries(tmp_.path()), std::vector<std::string>({"settings"}));
}

// A rename gives the name to a new file, while the open descriptor still refers to the old one.
// Writing in place would make this read return "new".
TEST_F(FileUtilsTest, AtomicWriteRenamesSoAnOpenReaderKeepsTheOldContent) {
    std::string path = tmp_.path() + "/settings";
    put(path, "old", 0600);
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(FileUtils::write_file_atomic(path, "new"));
    char buf[16] = {};
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    // A failed read returns -1, which as a size would be enormous, hence the check.
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "old");
    EXPECT_EQ(read_all(path), "new");
}

TEST_F(FileUtilsTest, FailedWriteKeepsOldContentAndLeavesNoTemporaryFile) {
    std::string path = tmp_.path() + "/settings";
    put(path, "old", 0600);
    // A file size limit makes the write itself fail, also for root.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. When it is ignored, a write past the limit
    // returns an error that the writer can handle.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 8 bytes is far below the 4096 to be written. Only the soft limit is lowered, so it can be
    // raised again without special rights, and that happens before any expectation prints.
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = FileUtils::write_file_atomic(path, std::string(4096, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(read_all(path), "old");
    EXPECT_EQ(dir_entries(tmp_.path()), std::vector<std::string>({"settings"}));
}

TEST_F(FileUtilsTest, WriteIntoMissingDirectoryFails) {
    EXPECT_FALSE(FileUtils::write_file_atomic(tmp_.path() + "/no/such/dir/f", "x"));
    // Missing parents are not created for a file. The empty listing also shows that setting the
    // override in SetUp creates no directory by itself.
    EXPECT_TRUE(dir_entries(tmp_.path()).empty());
}

// The file stays writable at 0600, but the directory at 0500 allows no new or renamed entries. The
// expected failure thus shows that the writer does not fall back to writing in place. Root is not
// bound by these modes.
TEST_F(FileUtilsTest, WriteIntoUnwritableDirectoryFailsKeepingOldContent) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
    std::string dir = tmp_.path() + "/ro";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    put(dir + "/settings", "old", 0600);
    ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
    bool ok = FileUtils::write_file_atomic(dir + "/settings", "new");
    ::chmod(dir.c_str(), 0700);
    EXPECT_FALSE(ok);
    EXPECT_EQ(read_all(dir + "/settings"), "old");
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>({"settings"}));
}

// A null pointer means the variable is unset; "" means it is set but empty.
struct LanguageCase {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language expected;
};

class SystemLanguage : public ::testing::TestWithParam<LanguageCase> {
protected:
    ScopedEnv env_{{"LC_ALL", "LC_MESSAGES", "LANG"}};
};

// All three variables are set or unset for each case, so the locale of the machine running the
// tests has no influence.
TEST_P(SystemLanguage, ChineseOnlyForAZhLocale) {
    const LanguageCase& c = GetParam();
    ScopedEnv::set("LC_ALL", c.lc_all);
    ScopedEnv::set("LC_MESSAGES", c.lc_messages);
    ScopedEnv::set("LANG", c.lang);
    EXPECT_EQ(FileUtils::system_language(), c.expected);
}

// The mixed cases fix the order: LC_ALL wins over LC_MESSAGES, which wins over LANG. So en_US in
// LC_ALL gives English although LANG is zh_CN. "z" is shorter than the prefix looked for and must
// give English.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemLanguage,
    ::testing::Values(LanguageCase{nullptr, nullptr, "zh_CN.UTF-8", Language::Chinese},
                      LanguageCase{nullptr, nullptr, "zh_TW", Language::Chinese},
                      LanguageCase{nullptr, nullptr, "en_US.UTF-8", Language::English},
                      LanguageCase{nullptr, nullptr, "en_US", Language::English},
                      LanguageCase{nullptr, nullptr, nullptr, Language::English},
                      LanguageCase{nullptr, nullptr, "C", Language::English},
                      LanguageCase{nullptr, nullptr, "z", Language::English},
                      LanguageCase{"en_US.UTF-8", nullptr, "zh_CN.UTF-8", Language::English},
                      LanguageCase{"zh_CN.UTF-8", "en_US", "en_US", Language::Chinese},
                      LanguageCase{nullptr, "zh_CN.UTF-8", "en_US", Language::Chinese},
                      // An empty variable counts as unset.
                      LanguageCase{"", "", "zh_CN.UTF-8", Language::Chinese}));

}  // namespace
