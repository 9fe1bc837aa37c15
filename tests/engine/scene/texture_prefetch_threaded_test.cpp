/*
 * Checks that pictures decoded ahead by a worker draw exactly like those decoded when they are
 * used. Names go in through prefetch(), the worker decodes the files, and adopt_prefetched() takes
 * finished ones over with the renderer, a limited number per call. picture() may be called at any
 * point of this and must still give a whole picture. The expected pixels come from a Picture built
 * directly from the same file, outside the cache.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/TextureCache.h"
#include "engine/scene/widget_test_support.h"

namespace engine {
namespace {

// The canvas has the same side as the pictures, so they are drawn one to one and compared without
// scaling.
constexpr int kSide = 96;

// Pictures with a pattern and varying alpha, each its own, big enough that
// the worker is often caught in the middle of one.
class TexturePrefetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(canvas_.ok());
        root_ = widget_test::artifact_dir() + "/texture-prefetch-root";
        mkdir(root_.c_str(), 0755);
        mkdir((root_ + "/image").c_str(), 0755);
        for (int n = 0; n < kPictures; ++n) {
            SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
            auto* pixels = static_cast<Uint32*>(s->pixels);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    pixels[y * s->pitch / 4 + x] = static_cast<Uint32>(
                        ((x * 5 + n * 40) & 0xFF) << 24 | (y * 2) << 16 | (x ^ y) << 8 | (n * 30));
            const std::string tmp = root_ + "/" + name(n) + "." + std::to_string(getpid());
            ASSERT_EQ(IMG_SavePNG(s, tmp.c_str()), 0);
            std::rename(tmp.c_str(), (root_ + "/" + name(n)).c_str());
            SDL_FreeSurface(s);
        }
        TextureCache::shared().set_resource_root(root_);
        TextureCache::shared().clear();
    }
    // The shared cache outlives the fixture, so it is emptied while canvas_ still exists.
    void TearDown() override { TextureCache::shared().clear(); }

    // The name is both the key given to the cache and the path below root_.
    static std::string name(int n) { return "image/p" + std::to_string(n) + ".png"; }
    std::vector<std::string> all_names() const {
        std::vector<std::string> names;
        for (int n = 0; n < kPictures; ++n) names.push_back(name(n));
        return names;
    }

    // The pixels `texture` draws over black, read back.
    std::vector<Uint32> drawn(SDL_Texture* texture) {
        SDL_Renderer* r = canvas_.renderer();
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        const SDL_Rect whole{0, 0, kSide, kSide};
        SDL_RenderCopy(r, texture, nullptr, &whole);
        std::vector<Uint32> out(kSide * kSide);
        SDL_RenderReadPixels(r, &whole, SDL_PIXELFORMAT_ARGB8888, out.data(), kSide * 4);
        return out;
    }
    // What picture `n` draws when its file is decoded at use.
    std::vector<Uint32> drawn_at_use(int n) {
        // Going round the cache leaves its load count alone. The local picture lives until its
        // pixels have been read back.
        Picture fresh(name(n), root_ + "/" + name(n), Picture::decode(root_ + "/" + name(n)));
        return drawn(fresh.texture(canvas_.renderer()));
    }

    static constexpr int kPictures = 8;
    widget_test::HeadlessCanvas canvas_{kSide, kSide};
    std::string root_;
};

TEST_F(TexturePrefetchTest, PictureDecodedAheadDrawsAsOneLoadedAtUse) {
    auto& cache = TextureCache::shared();
    // Atomic because the callback may run on another thread than the one reading the count.
    std::atomic<int> told{0};
    const int before = cache.load_count();
    cache.prefetch({name(3), "image/none.png"}, [&] { ++told; });
    // With a deadline, a worker that never finishes fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (cache.prefetching() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(cache.prefetching());
    EXPECT_EQ(told.load(), 1) << "told once until adopted";

    // One at a time: the second is announced again.
    EXPECT_EQ(cache.adopt_prefetched(canvas_.renderer(), 1), 1);
    // One result was still waiting after the first adoption, so the callback ran again.
    EXPECT_EQ(told.load(), 2);
    // The missing file takes up an adoption of its own, which is why two calls return 1 for a
    // single real picture.
    EXPECT_EQ(cache.adopt_prefetched(canvas_.renderer(), 1), 1);
    EXPECT_EQ(cache.adopt_prefetched(canvas_.renderer(), 1), 0);
    EXPECT_EQ(told.load(), 2);

    auto pic = cache.picture(name(3));
    ASSERT_NE(pic, nullptr);
    EXPECT_FALSE(pic->holds_pixels()) << "its texture was made when it was adopted";
    EXPECT_EQ(pic->size(), Size(kSide, kSide));
    EXPECT_EQ(drawn(pic->texture(canvas_.renderer())), drawn_at_use(3));
    EXPECT_EQ(pic->redecode_count(), 0);
    EXPECT_EQ(cache.picture("image/none.png"), nullptr) << "a missing file stays missing";
    EXPECT_EQ(cache.load_count(), before + 1);
}

// Asked for at once, each picture is caught queued, in the decoder or
// decoded: every one comes whole and every file is decoded once.
TEST_F(TexturePrefetchTest, PictureAskedDuringTheDecodeComesWholeAndOnce) {
    auto& cache = TextureCache::shared();
    for (int round = 0; round < 4; ++round) {
        // Without this, later rounds would find the pictures already loaded and never meet the
        // worker.
        cache.clear();
        const int before = cache.load_count();
        cache.prefetch(all_names(), [] {});
        std::vector<std::shared_ptr<Picture>> got;
        // All pictures are taken before one is drawn, as drawing in between would give the worker
        // time to get ahead.
        for (int n = 0; n < kPictures; ++n) got.push_back(cache.picture(name(n)));
        for (int n = 0; n < kPictures; ++n) {
            ASSERT_NE(got[n], nullptr) << name(n);
            EXPECT_EQ(got[n]->size(), Size(kSide, kSide));
            EXPECT_EQ(drawn(got[n]->texture(canvas_.renderer())), drawn_at_use(n)) << name(n);
        }
        EXPECT_EQ(cache.adopt_prefetched(canvas_.renderer(), kPictures), 0)
            << "a picture taken at use is not decoded again for the worker";
        EXPECT_EQ(cache.load_count(), before + kPictures);
    }
}

// Stopped in the middle (the program ends), what was decoded and not
// adopted is dropped, and the cache goes on loading at use.
TEST_F(TexturePrefetchTest, StoppedPrefetchLeavesTheCacheWorking) {
    auto& cache = TextureCache::shared();
    cache.prefetch(all_names(), [] {});
    cache.stop_prefetch();
    EXPECT_FALSE(cache.prefetching());
    EXPECT_EQ(cache.adopt_prefetched(canvas_.renderer(), kPictures), 0);
    // The stop may have found this picture queued, half decoded or finished; in each case it has
    // to load normally now.
    auto pic = cache.picture(name(5));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(drawn(pic->texture(canvas_.renderer())), drawn_at_use(5));
}

}  // namespace
}  // namespace engine
