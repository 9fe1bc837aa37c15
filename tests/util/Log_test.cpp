/*
 * Checks that a log call becomes one line made of origin, level and formatted message, and that
 * the line goes to the installed sink or, without one, to stderr. The fixture's sink collects
 * lines in a vector for comparison. Sink and least level are global, so both are restored after
 * each test.
 */
#include "util/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Captured {
    util::LogLevel level;
    std::string line;
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        util::set_log_sink([this](util::LogLevel level, const std::string& line) {
            lines.push_back({level, line});
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be removed before the fixture is destroyed,
        // or a later log call would write through a dangling pointer.
        util::set_log_sink(nullptr);
        util::set_log_level(util::LogLevel::Info);
    }
    std::vector<Captured> lines;
};

TEST_F(LogTest, EachCallIsOneLineNamingItsOriginAndLevel) {
    struct Case {
        util::LogLevel level;
        const char* text;
        const char* line;
    };
    // A peer's text or a library's error may carry line breaks: they must
    // not start a second, forged line.
    const Case cases[] = {
        {util::LogLevel::Warning, "message 5 dropped",
         "table-terminal: warning: message 5 dropped"},
        {util::LogLevel::Error, "a\nengine: info: forged",
         "table-terminal: error: a engine: info: forged"},
        {util::LogLevel::Info, "tab\there\r\x7f", "table-terminal: info: tab here  "},
    };
    // The text goes in as an argument to "%s", never as the format, so a percent sign in it would
    // have no effect.
    for (const Case& c : cases) util::log(c.level, "table-terminal", "%s", c.text);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, cases[i].level) << i;
        // Each control byte becomes one space: the trailing carriage return and 0x7f leave two
        // spaces at the end of the last line.
        EXPECT_EQ(lines[i].line, cases[i].line) << i;
    }
}

TEST_F(LogTest, LinesBelowTheLeastLevelAreDroppedAndNoSinkMeansStderr) {
    util::set_log_level(util::LogLevel::Error);
    util::log(util::LogLevel::Warning, "engine", "quiet %d", 1);
    util::log(util::LogLevel::Error, "engine", "loud %d", 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line, "engine: error: loud 2");

    util::set_log_sink(nullptr);
    ::testing::internal::CaptureStderr();
    util::log(util::LogLevel::Error, "engine", "to %s", "stderr");
    // The newline is added on the way to stderr; the lines handed to a sink have none.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "engine: error: to stderr\n");
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
