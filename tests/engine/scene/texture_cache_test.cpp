/*
 * Checks that pictures are loaded once by name and that their decoded pixels are dropped as soon
 * as a texture holds them. Each test starts from a red 12 × 7 PNG written to disk and an emptied
 * shared cache, takes a picture by name and asks it for textures on a headless canvas. The cache
 * is one object for the whole process, so load counts are compared with a value read at the start
 * of the test.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "engine/scene/TextureCache.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(canvas_.ok());
        root_ = widget_test::artifact_dir() + "/texture-cache-root";
        mkdir(root_.c_str(), 0755);
        mkdir((root_ + "/image").c_str(), 0755);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 12, 7, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 10, 10, 255));
        // The process id keeps parallel runs from writing the same temporary file, and the rename
        // puts the finished PNG in place in one step, so no run reads a half-written one.
        std::string tmp = root_ + "/image/red.png." + std::to_string(getpid());
        ASSERT_EQ(IMG_SavePNG(s, tmp.c_str()), 0);
        std::rename(tmp.c_str(), (root_ + "/image/red.png").c_str());
        SDL_FreeSurface(s);
        TextureCache::shared().set_resource_root(root_);
        TextureCache::shared().clear();
    }
    widget_test::HeadlessCanvas canvas_{32, 32};
    std::string root_;
};

TEST_F(TextureCacheTest, PictureIsLoadedOnceByName) {
    auto& cache = TextureCache::shared();
    int before = cache.load_count();
    auto a = cache.picture("image/red.png");
    auto b = cache.picture("image/red.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // Two requests add one load, and both return the same object.
    EXPECT_EQ(cache.load_count(), before + 1);
    EXPECT_EQ(a->size(), Size(12, 7));
    SDL_Texture* t1 = a->texture(canvas_.renderer());
    EXPECT_NE(t1, nullptr);
    EXPECT_EQ(a->texture(canvas_.renderer()), t1);
}

TEST_F(TextureCacheTest, MissingPictureIsNullAndNotRetried) {
    auto& cache = TextureCache::shared();
    int before = cache.load_count();
    EXPECT_EQ(cache.picture("image/none.png"), nullptr);
    EXPECT_EQ(cache.picture("image/none.png"), nullptr);
    EXPECT_EQ(cache.picture(""), nullptr);
    // Neither a missing file nor the empty name counts as a load.
    EXPECT_EQ(cache.load_count(), before);
}

TEST_F(TextureCacheTest, PictureOutlivesItsRendererSafely) {
    auto pic = TextureCache::shared().picture("image/red.png");
    ASSERT_NE(pic, nullptr);
    {
        widget_test::HeadlessCanvas other(16, 16);
        ASSERT_NE(pic->texture(other.renderer()), nullptr);
    }
    // The first renderer is gone with its textures; a new one gets a fresh
    // upload, from the file decoded again, instead of a dangling pointer.
    EXPECT_NE(pic->texture(canvas_.renderer()), nullptr);
    // The upload to the first renderer let the pixels go, so the second upload had to decode the
    // file once more.
    EXPECT_EQ(pic->redecode_count(), 1);
    EXPECT_FALSE(pic->holds_pixels());
}

// The colour a texture draws with, read back from the canvas.
SDL_Color drawn_color(SDL_Renderer* renderer, SDL_Texture* texture) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    Uint32 pixel = 0;
    // The copy is stretched over the whole canvas, so this point lies inside the picture whatever
    // its size.
    const SDL_Rect one{5, 5, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    // The casts keep the low byte of each shifted value: 0xFFC80A0A >> 16 is 0xFFC8, which becomes
    // 0xC8, or 200.
    return SDL_Color{static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
                     static_cast<Uint8>(pixel), 255};
}

// Once a texture holds the picture, the decoded pixels are let go; the
// grey look, made later, decodes the file again and draws as it did.
TEST_F(TextureCacheTest, PixelsAreLetGoOnceATextureHoldsThem) {
    auto pic = TextureCache::shared().picture("image/red.png");
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(pic->holds_pixels()) << "no renderer yet: the pixels wait for one";
    EXPECT_EQ(pic->texture(nullptr), nullptr);
    EXPECT_TRUE(pic->holds_pixels());

    SDL_Texture* t = pic->texture(canvas_.renderer());
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(pic->holds_pixels());
    EXPECT_EQ(pic->texture(canvas_.renderer()), t);
    EXPECT_EQ(pic->redecode_count(), 0);
    EXPECT_EQ(pic->size(), Size(12, 7));
    EXPECT_TRUE(widget_test::same_color(drawn_color(canvas_.renderer(), t), {200, 10, 10, 255}));

    SDL_Texture* grey = pic->grey_texture(canvas_.renderer());
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(pic->redecode_count(), 1);
    EXPECT_FALSE(pic->holds_pixels());
    EXPECT_EQ(pic->grey_texture(canvas_.renderer()), grey);
    const SDL_Color g = drawn_color(canvas_.renderer(), grey);
    EXPECT_EQ(g.r, g.g);
    EXPECT_EQ(g.g, g.b);
    // Usual luma weights would turn (200, 10, 10) into about 67, so this bound asks for a clearly
    // lighter grey.
    EXPECT_GT(g.r, 110);
    EXPECT_EQ(pic->redecode_count(), 1) << "each texture is made once";
}

}  // namespace
}  // namespace engine
