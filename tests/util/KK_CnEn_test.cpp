/*
 * Checks how one language's part is picked from a text whose parts are separated by "||", with the
 * code serving as a zero-based index. When the part is absent or empty the whole text is shown,
 * separators included, so a missing translation stays visible.
 */
#include "util/KK_CnEn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PickCase {
    const char* text;
    int languageCode;
    const char* shown;
};

class PickupText : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickupText, PicksLanguagePartOrShowsWholeText) {
    const PickCase& c = GetParam();
    EXPECT_EQ(KK_CnEn::pickupText_byLag(c.text, c.languageCode), c.shown)
        << "text: " << c.text << " code " << c.languageCode;
}

const char* const kOk = "确定||OK||<其它>";

// An empty text gives "Text error!" whatever the code. "||OK||<其它>" with code 0 has an empty first
// part, so the full text comes back, while code 1 still finds "OK".
INSTANTIATE_TEST_SUITE_P(
    Cases, PickupText,
    ::testing::Values(PickCase{"", 0, "Text error!"}, PickCase{"", 1, "Text error!"},
                      PickCase{"", -1, "Text error!"}, PickCase{"", 7, "Text error!"},
                      PickCase{kOk, 0, "确定"}, PickCase{kOk, 1, "OK"}, PickCase{kOk, 2, "<其它>"},
                      PickCase{kOk, 3, kOk}, PickCase{kOk, -1, kOk},
                      PickCase{"||OK||<其它>", 0, "||OK||<其它>"},
                      PickCase{"||OK||<其它>", 1, "OK"}, PickCase{"Plain", 0, "Plain"},
                      PickCase{"Plain", 1, "Plain"}, PickCase{"中文", 1, "中文"},
                      PickCase{"中文||", 1, "中文||"},
                      PickCase{"中文||||<其它>", 1, "中文||||<其它>"}, PickCase{"||", 0, "||"}));

}  // namespace
