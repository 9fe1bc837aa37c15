/*
 * Feeds argument lists to CommandLine::parse and checks the error text and the fields of the
 * result. One parameterised test runs over a table: a row with an empty error text must parse
 * without an error, and the other rows must yield an error that contains the row's text. A
 * separate test checks the values stored from a full set of options.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct ArgsCase {
    std::vector<std::string> args;
    const char* error_has;  // "" when the arguments are fine
};

class CommandLineArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineArgs, AreAcceptedOrRefusedWithAReason) {
    const CommandLine c = CommandLine::parse(GetParam().args);
    // An empty text is found in every string, so the rows without an error need an exact
    // comparison instead of find().
    if (std::string(GetParam().error_has).empty())
        EXPECT_EQ(c.error, "");
    else
        EXPECT_NE(c.error.find(GetParam().error_has), std::string::npos) << c.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineArgs,
    ::testing::Values(
        ArgsCase{{}, ""},
        ArgsCase{{"--headless", "--size", "1024x768", "--data-dir", "/tmp/x", "--script", "s"}, ""},
        ArgsCase{{"--size", "10x10"}, "--size wants"}, ArgsCase{{"--size", "800"}, "--size wants"},
        ArgsCase{{"--size", "-800x600"}, "--size wants"}, ArgsCase{{"--position", "520,40"}, ""},
        ArgsCase{{"--position", "520"}, "--position wants"},
        ArgsCase{{"--position", "-5,40"}, "--position wants"},
        ArgsCase{{"--script"}, "--script needs a value"},
        ArgsCase{{"--frobnicate"}, "unknown argument"}));

// "520,40" is read as x, then y, and "1024x768" as width, then height.
TEST(CommandLineValues, AreTakenAsGiven) {
    const CommandLine c = CommandLine::parse(
        std::vector<std::string>{"--headless", "--size", "1024x768", "--position", "520,40",
                                 "--data-dir", "d", "--script", "s"});
    EXPECT_TRUE(c.headless);
    EXPECT_TRUE(c.placed);
    EXPECT_EQ(c.x, 520);
    EXPECT_EQ(c.y, 40);
    EXPECT_EQ(c.width, 1024);
    EXPECT_EQ(c.height, 768);
    EXPECT_EQ(c.data_dir, "d");
    EXPECT_EQ(c.script, "s");
}

}  // namespace
