/*
 * Lets the widget tests run without a window: it supplies a software canvas, small generated
 * pictures, and a fixture that feeds touches, time and frames to the director by hand. SetUp opens
 * the view, points the texture cache at the pictures and starts an empty scene; TearDown undoes
 * this in reverse. Touch helpers go straight to the dispatcher, run_for moves a manual clock, and
 * pixel checks read back what the last draw left in the renderer.
 */
#include "engine/scene/widget_test_support.h"

#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "engine/scene/FontCache.h"
#include "engine/scene/GpuTexture.h"
#include "engine/scene/TextInput.h"
#include "engine/scene/TextureCache.h"

namespace widget_test {

namespace {

const char* const kRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

bool exists(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0;
}

}  // namespace

HeadlessCanvas::HeadlessCanvas(int width, int height) {
    // A software renderer on a plain surface: no window and no video
    // driver, so nothing of the platform's GL stack is loaded.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    // Without a surface there is nothing to draw on, so neither the renderer nor the resource root
    // is set up.
    if (surface_ == nullptr) {
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    engine::TextureCache::shared().set_resource_root(TT_TEST_RESOURCE_DIR);
}

HeadlessCanvas::~HeadlessCanvas() {
    if (renderer_ != nullptr) {
        // SDL frees a renderer's textures together with it, so the engine is told while the
        // renderer still exists. The surface goes last because the software renderer draws into
        // it.
        engine::GpuTexture::renderer_destroyed();
        SDL_DestroyRenderer(renderer_);
    }
    SDL_FreeSurface(surface_);
}

void HeadlessCanvas::clear(SDL_Color c) {
    // Clearing leaves the blend mode and the draw colour changed on the renderer.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

bool HeadlessCanvas::save_png(const std::string& path) const {
    return IMG_SavePNG(surface_, path.c_str()) == 0;
}

std::string test_font() {
    return "fonts/SourceHanSansCN-Normal.otf";
}

bool have_system_font() {
    return exists(kRegular);
}

std::string artifact_dir() {
    std::string dir = std::string(TT_TEST_RESOURCE_DIR) + "/../widget-shots";
    // The result is ignored, since the directory is usually there already from an earlier call.
    mkdir(dir.c_str(), 0755);
    return dir;
}

}  // namespace widget_test

namespace widget_test {

namespace {

void write_picture(const std::string& path, int w, int h,
                   const std::function<SDL_Color(int, int)>& color_at) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y) {
        // Rows are found by the pitch, the true length of a row in bytes, which may be more than 4
        // * w.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            SDL_Color c = color_at(x, y);
            row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    }
    SDL_UnlockSurface(s);
    // Test programs run in parallel and share these files: each writes its
    // own copy and renames it into place, so no reader sees half a file.
    std::string tmp = path + "." + std::to_string(getpid());
    IMG_SavePNG(s, tmp.c_str());
    std::rename(tmp.c_str(), path.c_str());
    SDL_FreeSurface(s);
}

}  // namespace

std::string make_test_pictures() {
    static std::string root;
    // The pictures are written once in each process; later calls only return the path.
    if (!root.empty()) {
        return root;
    }
    root = artifact_dir() + "/widget-test-root";
    mkdir(root.c_str(), 0755);
    mkdir((root + "/image").c_str(), 0755);
    write_picture(root + "/image/t_nine.png", 30, 30, [](int x, int y) {
        // A red frame 10 pixels wide around a green 10 x 10 middle: x = 9 is red, x = 10 is green.
        // The parts differ in colour, so a test can tell from one pixel which part of a nine-slice
        // picture was drawn there.
        bool border = x < 10 || x >= 20 || y < 10 || y >= 20;
        return border ? SDL_Color{200, 0, 0, 255} : SDL_Color{0, 200, 0, 255};
    });
    write_picture(root + "/image/t_off.png", 20, 20, [](int, int) {
        return SDL_Color{128, 128, 128, 255};
    });
    write_picture(root + "/image/t_on.png", 20, 20, [](int, int) {
        return SDL_Color{0, 0, 220, 255};
    });
    write_picture(root + "/image/t_edit.png", 30, 30, [](int x, int y) {
        // The border is 3 pixels wide here, leaving a white middle of 24 x 24.
        bool border = x < 3 || x >= 27 || y < 3 || y >= 27;
        return border ? SDL_Color{60, 60, 60, 255} : SDL_Color{255, 255, 255, 255};
    });
    return root;
}

void WidgetFixture::SetUp() {
    ASSERT_TRUE(engine::test::open_headless_view(480, 720));
    engine::TextureCache::shared().set_resource_root(make_test_pictures());
    scene_ = engine::Scene::create();
    engine::Director::instance().run_with_scene(scene_.get());
}

void WidgetFixture::TearDown() {
    // The focus is dropped while the scene still holds its widgets, and the scene is released
    // before the base class takes the rest down.
    engine::TextInput::clear_focus();
    scene_.reset();
    engine::test::NodeFixture::TearDown();
}

engine::TouchDispatcher& WidgetFixture::touches() {
    return engine::Director::instance().touch_dispatcher();
}

void WidgetFixture::tap(engine::Point p, int id) {
    // Both halves carry the same id, which is how the dispatcher joins an end to its beginning;
    // two fingers need different ids.
    down(p, id);
    up(p, id);
}
void WidgetFixture::down(engine::Point p, int id) {
    touches().touch_began(id, p);
}
void WidgetFixture::move(engine::Point p, int id) {
    touches().touch_moved(id, p);
}
void WidgetFixture::up(engine::Point p, int id) {
    touches().touch_ended(id, p);
}

void WidgetFixture::draw() {
    engine::Director::instance().draw_frame();
}

// Reads the last drawn frame without drawing, so call draw() first or use pixel_at. The point is
// in output pixels, which match scene units only while the frame has the size of the scene.
SDL_Color WidgetFixture::read_pixel(engine::Point p) const {
    SDL_Renderer* r = engine::Director::instance().get_view()->renderer();
    int h = 0;
    int w = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    // Scene y grows upwards and SDL rows grow downwards: with a height of 720, y = 0 is row 719
    // and y = 719 is row 0.
    SDL_Rect rect{static_cast<int>(p.x), h - 1 - static_cast<int>(p.y), 1, 1};
    Uint32 v = 0;
    SDL_RenderReadPixels(r, &rect, SDL_PIXELFORMAT_ABGR8888, &v, 4);
    // In ABGR8888 red sits in the lowest eight bits of the value and alpha in the highest.
    return SDL_Color{static_cast<Uint8>(v & 0xFF), static_cast<Uint8>((v >> 8) & 0xFF),
                     static_cast<Uint8>((v >> 16) & 0xFF), static_cast<Uint8>(v >> 24)};
}

SDL_Color WidgetFixture::pixel_at(engine::Point p) {
    draw();
    return read_pixel(p);
}

// Advances the scheduler without drawing, in steps of a sixtieth of a second: half a second takes
// about 30 ticks after the first one, which adds no time. The clock stays manual afterwards.
void WidgetFixture::run_for(float seconds) {
    util::Clock::set_mode(util::Clock::Mode::Manual);
    auto& scheduler = engine::Director::instance().scheduler();
    scheduler.tick();
    const float step = 1.0f / 60;
    for (float t = 0; t < seconds; t += step) {
        // 16667 microseconds is slightly more than a sixtieth of a second, so the steps do not
        // fall short of the time asked for.
        util::Clock::advance(std::chrono::microseconds(16667));
        scheduler.tick();
    }
}

std::string WidgetFixture::shot(const std::string& name) {
    std::string path = artifact_dir() + "/" + name + ".png";
    engine::Director::instance().save_screenshot(path);
    // The path is returned whether or not the image could be written, so a caller that cares has
    // to look for the file.
    return path;
}

bool same_color(SDL_Color a, SDL_Color b, int tolerance) {
    // Each channel is compared on its own, with the limit included: at a tolerance of 10, 200
    // matches 210 but not 211. Alpha is not compared.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

}  // namespace widget_test
