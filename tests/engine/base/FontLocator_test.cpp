#include "engine/base/FontLocator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class TempRoot {
public:
    TempRoot() {
        std::string pattern = (fs::temp_directory_path() / "font_locator_XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempRoot() {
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
    EXPECT_NE(regular.path, bold.path);
}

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

}  // namespace
