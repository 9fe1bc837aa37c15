#pragma once

#include <SDL.h>

#include <string>

namespace widget_test {

// SDL's software renderer drawing into a memory surface, with the resource
// root at the build's bin/ (fonts resolve as the app resolves them).
class HeadlessCanvas {
public:
    HeadlessCanvas(int width, int height);
    ~HeadlessCanvas();
    HeadlessCanvas(const HeadlessCanvas&) = delete;
    HeadlessCanvas& operator=(const HeadlessCanvas&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    bool ok() const { return renderer_ != nullptr; }
    void clear(SDL_Color c);
    bool save_png(const std::string& path) const;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// The font file name labels use in tests; resolves to the system face.
std::string test_font();
// True when the system CJK face is installed.
bool have_system_font();
// Where screenshots of tests are kept for looking at.
std::string artifact_dir();

}  // namespace widget_test

#include "engine/scene/CoreTestSupport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TouchDispatcher.h"

namespace widget_test {

// Pictures of known colours for pixel checks, written once per program
// under a root of their own:
//   image/t_nine.png   30 x 30, a 10-pixel red border around a green centre
//   image/t_off.png    20 x 20 grey     image/t_on.png   20 x 20 blue
//   image/t_edit.png   30 x 30 white with a dark 3-pixel border
// Returns the root.
std::string make_test_pictures();

// A running scene of 480 x 720 design units on a headless 480 x 720 view,
// so one design unit is one pixel, with the test pictures as resources.
class WidgetFixture : public engine::test::NodeFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::TouchDispatcher& touches();
    void tap(engine::Point p, int id = 1);
    void down(engine::Point p, int id = 1);
    void move(engine::Point p, int id = 1);
    void up(engine::Point p, int id = 1);
    // Draws the scene and reads one pixel at design coordinates (y up).
    SDL_Color pixel_at(engine::Point p);
    void draw();
    SDL_Color read_pixel(engine::Point p) const;
    // Runs the timers as if `seconds` had passed, in frame-sized steps.
    void run_for(float seconds);
    // Keeps a screenshot for looking at; returns its path.
    std::string shot(const std::string& name);

    engine::Ref<engine::Scene> scene_;
};

bool same_color(SDL_Color a, SDL_Color b, int tolerance = 8);

}  // namespace widget_test
