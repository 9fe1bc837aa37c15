// A full redraw of a dense scene (60 labels and buttons, a third of them
// turned) in the software renderer, against a clear and present of an
// empty frame in the same run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "bench/HeadlessDirector.h"
#include "engine/base/FontLocator.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/Button.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace {

using bench_support::headless_director;

engine::Scene* dense_scene() {
    using namespace engine;
    Scene* scene = Scene::create();
    scene->add_child(LayerColor::create(Color4B(38, 46, 56), Size(480, 720)), -1);
    for (int i = 0; i < 60; ++i) {
        const float x = 60 + (i % 4) * 120.0f;
        const float y = 30 + (i / 4) * 46.0f;
        Node* n = nullptr;
        if (i % 2 == 0) {
            Label* l =
                Label::create("标签 Label " + std::to_string(i), FontLocator::kShippedFont, 18);
            l->set_text_color(Color4B(236, 236, 228));
            n = l;
        } else {
            Button* b = Button::create("image/button_back_blue.png");
            b->set_scale9_enabled(true);
            b->set_content_size(Size(104, 38));
            b->set_title_font_name(FontLocator::kShippedFont);
            b->set_title_font_size(16);
            b->set_title_text("按钮 " + std::to_string(i));
            n = b;
        }
        n->set_anchor_point(Point(0.5f, 0.5f));
        n->set_position(x, y);
        if (i % 3 == 0) n->set_rotation(i % 2 ? 90.0f : -15.0f);
        scene->add_child(n);
    }
    return scene;
}

void BM_DenseSceneFullRedraw(benchmark::State& state) {
    engine::Director& d = headless_director();
    d.run_with_scene(dense_scene());
    d.draw_frame();  // rasterise every text once, as a real screen would
    // ENGINE_REDRAW_SHOT=file.png keeps a picture of the measured scene.
    if (const char* shot = std::getenv("ENGINE_REDRAW_SHOT")) d.save_screenshot(shot);
    SDL_Renderer* r = d.get_view()->renderer();
    for (auto _ : state) {
        d.request_redraw();
        d.draw_frame();
        SDL_RenderPresent(r);
    }
    d.replace_scene(nullptr);
    engine::AutoreleasePool::drain();
}
BENCHMARK(BM_DenseSceneFullRedraw)->Unit(benchmark::kMillisecond);

void BM_EmptyFrameClearAndPresent(benchmark::State& state) {
    engine::Director& d = headless_director();
    SDL_Renderer* r = d.get_view()->renderer();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
    }
}
BENCHMARK(BM_EmptyFrameClearAndPresent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
