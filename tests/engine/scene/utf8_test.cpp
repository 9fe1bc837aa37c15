#include "engine/scene/Utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Utf8, PopBackRemovesOneWholeCharacterOfAnyLength) {
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"ab", "a"},    {"a中", "a"},  // three bytes
        {"x♠", "x"},                   // three bytes
        {"é", ""},                     // two bytes
        {"a😀", "a"},                   // four bytes
        {"中文", "中"},
    };
    for (const Case& c : cases) {
        std::string s = c.before;
        EXPECT_TRUE(Utf8::pop_back(s));
        EXPECT_EQ(s, c.after) << c.before;
    }
    std::string empty;
    EXPECT_FALSE(Utf8::pop_back(empty));
}

TEST(Utf8, MalformedBytesComeApartOneByOne) {
    // A lead byte without its continuation, a lone continuation, an
    // overlong encoding: each is one replacement character.
    std::string s = "a\xE4\xB8";
    EXPECT_EQ(Utf8::length(s), 3u);
    EXPECT_TRUE(Utf8::pop_back(s));
    EXPECT_EQ(s, "a\xE4");
    std::size_t pos = 0;
    EXPECT_EQ(Utf8::next("\x80", pos), Utf8::kReplacement);
    EXPECT_EQ(pos, 1u);
    pos = 0;
    EXPECT_EQ(Utf8::next("\xC0\xAF", pos), Utf8::kReplacement);
    EXPECT_EQ(pos, 1u);
}

TEST(Utf8, AppendEncodesWhatNextDecodes) {
    for (char32_t cp : {U'A', U'é', U'中', U'♣', U'≡', char32_t(0x1F600)}) {
        std::string s;
        Utf8::append(s, cp);
        std::size_t pos = 0;
        EXPECT_EQ(Utf8::next(s, pos), cp);
        EXPECT_EQ(pos, s.size());
    }
}

}  // namespace
}  // namespace engine
