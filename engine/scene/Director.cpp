#include "engine/scene/Director.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/base/UiThreadQueue.h"
#include "engine/base/ViewArea.h"
#include "engine/scene/AutoreleasePool.h"
#include "engine/scene/FontCache.h"
#include "engine/scene/GpuTexture.h"
#include "engine/scene/PngFile.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextInput.h"
#include "engine/scene/TextureCache.h"
#include "util/Log.h"

namespace engine {
namespace {
// The clear colour outside everything the scene draws.
constexpr Color4B kBackground(0, 0, 0, 255);
// How long a headless loop sleeps at most before it looks for a quit signal.
constexpr long long kSignalCheckMs = 250;
std::thread::id g_ui_thread;
}  // namespace

Director& Director::instance() {
    // Never destroyed: nodes released during exit still unschedule here.
    static Director* director = [] {
        g_ui_thread = std::this_thread::get_id();
        return new Director();
    }();
    return *director;
}

bool Director::on_ui_thread() const {
    return std::this_thread::get_id() == g_ui_thread;
}

// --- application ------------------------------------------------------------

bool Director::init_sdl() {
    if (sdl_up_) return true;
    if (View::default_options().headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        // Otherwise SDL backs the window surface with an OpenGL texture and
        // loads Mesa (and LLVM) only to present frames nobody sees.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // A tablet's touches arrive as fingers; SDL's synthetic mouse events
    // would deliver each one twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        util::log(util::LogLevel::Error, "engine", "SDL_Init failed: %s", SDL_GetError());
        return false;
    }
    if (TTF_Init() != 0) {
        util::log(util::LogLevel::Error, "engine", "TTF_Init failed: %s", TTF_GetError());
        SDL_Quit();
        return false;
    }
    wake_event_ = SDL_RegisterEvents(1);
    wake_sem_ = SDL_CreateSemaphore(0);
    // Video drivers without a native wait (offscreen, dummy) make
    // SDL_WaitEventTimeout poll every millisecond; there the loop sleeps on
    // a semaphore that the wake callback raises instead.
    const char* driver = SDL_GetCurrentVideoDriver();
    polling_wait_ =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    const Uint32 wake_type = wake_event_;
    SDL_semaphore* sem = wake_sem_;
    // A poster may hold a copy of the wake after shutdown has replaced it;
    // the gate makes such a late wake a no-op instead of a post to a
    // destroyed semaphore or a stopped SDL.
    auto gate = std::make_shared<WakeGate>();
    wake_gate_ = gate;
    UiThreadQueue::instance().set_wake([wake_type, sem, gate] {
        // The UI thread drains after it posts, before it waits again: a wake
        // from it would only cut its next wait short.
        if (std::this_thread::get_id() == g_ui_thread) return;
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (!gate->open) return;
        SDL_Event e{};
        e.type = wake_type;
        SDL_PushEvent(&e);
        if (sem) SDL_SemPost(sem);
    });
    sdl_up_ = true;
    return true;
}

void Director::shutdown() {
    if (scene_) {
        touches_.set_root(nullptr);
        Ref<Scene> old = scene_;
        scene_.reset();
        old->set_running(false);
    }
    TextInput::clear_focus();
    AutoreleasePool::drain();
    TextureCache::shared().stop_prefetch();
    prefetch_names_.clear();
    UiThreadQueue::instance().set_wake(nullptr);
    if (wake_gate_) {
        // Waits for a wake that is running right now on another thread.
        std::lock_guard<std::mutex> lock(wake_gate_->mutex);
        wake_gate_->open = false;
    }
    wake_gate_.reset();
    renderer_.reset();
    if (view_) GpuTexture::renderer_destroyed();
    view_.reset();
    if (sdl_up_) {
        FontCache::shared().clear();
        if (wake_sem_) SDL_DestroySemaphore(wake_sem_);
        wake_sem_ = nullptr;
        TTF_Quit();
        SDL_Quit();
        sdl_up_ = false;
    }
}

bool Director::launch(ApplicationDelegate& delegate) {
    delegate_ = &delegate;
    if (!init_sdl()) return false;
    ContextAttributes attrs;
    delegate.init_context_attributes(attrs);
    // Honoured by the OpenGL-backed renderers; the software renderer draws
    // in painter's order and needs none of it.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red_bits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green_bits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue_bits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha_bits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth_bits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil_bits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attrs.multisample_samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisample_samples);
    return delegate.did_finish_launching();
}

int Director::main_loop() {
    quit_ = false;
    while (!quit_) step(-1);
    return 0;
}

int Director::run(ApplicationDelegate& delegate) {
    if (!launch(delegate)) {
        shutdown();
        return 1;
    }
    const int status = main_loop();
    shutdown();
    return status;
}

void Director::wait_for_work(int max_wait_ms) {
    using namespace std::chrono;
    // -1: no bound.
    long long timeout = max_wait_ms;
    auto bound = [&timeout](long long ms) {
        ms = std::max(0LL, ms);
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
    };
    if (quit_ || !UiThreadQueue::instance().empty()) bound(0);
    if (!stopped_) {
        if (dirty_ && prompt_) {
            if (const auto hold = UiThreadQueue::instance().expected_post())
                bound((duration_cast<microseconds>(*hold - steady_clock::now()).count() + 999) /
                      1000);
            else
                bound(0);
        } else if (dirty_ || scheduler_.has_updates()) {
            const auto next_frame =
                last_frame_ + duration_cast<util::Clock::Duration>(duration<double>(interval_));
            bound(duration_cast<milliseconds>(next_frame - util::Clock::now()).count());
        }
        if (auto gap = scheduler_.time_until_next())
            bound((duration_cast<microseconds>(*gap).count() + 999) / 1000);
    }
    steady_clock::time_point until;
    if (const std::shared_ptr<AwaitedAnswer> answer =
            UiThreadQueue::instance().awaited_answer(&until)) {
        // The answer wakes this thread itself, as a plain client's read
        // would, instead of a receive thread that then wakes this one. The
        // wait ends with the hold (a fraction of a frame) or the next timer,
        // so a slow server keeps neither waiting. An input event or another
        // thread's post that comes meanwhile waits for its end; the frame
        // that would show it is held for the answer anyway.
        if (timeout >= 0) until = std::min(until, steady_clock::now() + milliseconds(timeout));
        answer->wait_on_ui_thread(until);
        SDL_PumpEvents();
        return;
    }
    if (timeout == 0) {
        SDL_PumpEvents();
        return;
    }
    if (polling_wait_) {
        // SDL turns SIGINT and SIGTERM into a quit event only while events
        // are pumped, and nothing raises the semaphore for it: an unbounded
        // sleep here would make the headless program ignore both.
        const long long ms = timeout < 0 ? kSignalCheckMs : std::min(timeout, kSignalCheckMs);
        SDL_SemWaitTimeout(wake_sem_, static_cast<Uint32>(ms));
        SDL_PumpEvents();
        return;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeout < 0 ? -1 : static_cast<int>(timeout))) handle_event(e);
}

void Director::step(int max_wait_ms) {
    if (!sdl_up_) return;
    wait_for_work(max_wait_ms);
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e);
    UiThreadQueue::instance().drain();
    if (!stopped_) {
        paced_ = true;
        scheduler_.tick();
        paced_ = false;
        if (dirty_) {
            bool due = false;
            if (prompt_) {
                // Held while an answer is on its way: its frame then also
                // shows the touch, and is not drawn after the touch's own.
                due = !UiThreadQueue::instance().expected_post();
            } else {
                const auto since = util::Clock::now() - last_frame_;
                due = std::chrono::duration<double>(since).count() >= interval_ * 0.999;
            }
            if (due) draw_frame();
        }
        if (!prefetch_names_.empty() && frames_drawn_ > 0) start_prefetch();
    }
    // After the frame: a connection that outlived its hold gets its reading
    // thread only once the frame that did not wait for it is out.
    UiThreadQueue::instance().settle_awaited_answer();
    AutoreleasePool::drain();
}

void Director::run_for(int ms) {
    // Real time even when the clock is in manual mode.
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(std::max(0, ms));
    for (;;) {
        const Uint64 now = SDL_GetTicks64();
        if (now >= end || quit_) break;
        step(static_cast<int>(end - now));
    }
}

// --- view -------------------------------------------------------------------

void Director::set_view(std::unique_ptr<View> view) {
    renderer_.reset();
    if (view_) GpuTexture::renderer_destroyed();
    view_ = std::move(view);
    if (view_) renderer_ = std::make_unique<Renderer>(view_->renderer());
    apply_fit();
}

void Director::set_animation_interval(double seconds) {
    if (seconds > 0) interval_ = seconds;
}

Size Director::get_win_size() const {
    return view_ ? view_->get_design_resolution_size() : Size(480, 720);
}

Size Director::get_visible_size() const {
    return view_ ? view_->get_visible_size() : ViewArea::visible().size;
}

Point Director::get_visible_origin() const {
    return view_ ? view_->get_visible_origin() : ViewArea::visible().origin;
}

void Director::apply_fit() {
    if (!view_) return;
    view_->update_fit();
    ViewArea::set_visible(view_->fit().visible);
    request_redraw();
}

void Director::on_frame_size_changed() {
    apply_fit();
    touches_.cancel_all();
    if (scene_) {
        Ref<Scene> keep = scene_;
        keep->on_view_resized();
    }
}

// --- scenes -----------------------------------------------------------------

void Director::run_with_scene(Scene* scene) {
    replace_scene(scene);
}

void Director::replace_scene(Scene* scene) {
    if (scene == scene_.get()) return;
    Ref<Scene> old = scene_;
    touches_.cancel_all();
    scene_ = scene;
    if (old) {
        old->set_running(false);
        old->cleanup();
    }
    touches_.set_root(scene);
    if (scene) scene->set_running(true);
    request_redraw();
}

// --- animation --------------------------------------------------------------

void Director::stop_animation() {
    stopped_ = true;
}

void Director::start_animation() {
    stopped_ = false;
    request_redraw();
}

void Director::enter_background() {
    if (in_background_) return;
    in_background_ = true;
    touches_.cancel_all();
    if (delegate_) delegate_->did_enter_background();
}

void Director::enter_foreground() {
    if (!in_background_) return;
    in_background_ = false;
    if (delegate_) delegate_->will_enter_foreground();
    request_redraw();
}

// --- drawing ----------------------------------------------------------------

void Director::draw_frame() {
    dirty_ = false;
    prompt_ = false;
    last_frame_ = util::Clock::now();
    if (!view_ || !renderer_) return;
    const Size frame = view_->get_frame_size();
    renderer_->set_viewport(view_->fit().visible, static_cast<int>(frame.width),
                            static_cast<int>(frame.height));
    renderer_->clear(kBackground);
    // What a node changes while it draws (a label laying out its text) is
    // drawn at the next slot, never in a loop of frames at once.
    const bool was_paced = paced_;
    paced_ = true;
    if (scene_) scene_->visit(*renderer_);
    paced_ = was_paced;
    if (!view_->headless()) SDL_RenderPresent(view_->renderer());
    last_frame_end_ = std::chrono::steady_clock::now();
    ++frames_drawn_;
}

void Director::prefetch_pictures_after_frame(std::vector<std::string> names) {
    prefetch_names_.insert(prefetch_names_.end(), names.begin(), names.end());
}

void Director::start_prefetch() {
    // Two a turn: a turn that also carries a tap's answer stays short.
    constexpr int kUploadsPerTurn = 2;
    TextureCache::shared().prefetch(std::exchange(prefetch_names_, {}), [] {
        UiThreadQueue::instance().post_aside([] {
            Director& d = Director::instance();
            TextureCache::shared().adopt_prefetched(d.renderer_ ? d.renderer_->sdl() : nullptr,
                                                    kUploadsPerTurn);
        });
    });
}

bool Director::save_screenshot(const std::string& path) {
    if (!view_ || !renderer_) return false;
    const Size frame = view_->get_frame_size();
    const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
    renderer_->set_viewport(view_->fit().visible, w, h);
    renderer_->clear(kBackground);
    if (scene_) scene_->visit(*renderer_);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    bool ok = SDL_RenderReadPixels(view_->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                   surface->pixels, surface->pitch) == 0;
    if (!ok)
        util::log(util::LogLevel::Error, "engine", "cannot read the frame for %s: %s", path.c_str(),
                  SDL_GetError());
    ok = ok && PngFile::write(surface, path);
    SDL_FreeSurface(surface);
    if (!view_->headless()) SDL_RenderPresent(view_->renderer());
    dirty_ = false;
    prompt_ = false;
    ++frames_drawn_;
    return ok;
}

// --- input ------------------------------------------------------------------

Point Director::window_to_world(float x, float y) const {
    if (!view_) return Point(x, y);
    const Size frame = view_->get_frame_size();
    int ww = 0, wh = 0;
    if (view_->window()) SDL_GetWindowSize(view_->window(), &ww, &wh);
    // Mouse positions are in window points; the frame is in pixels.
    const float px = ww > 0 ? x * frame.width / static_cast<float>(ww) : x;
    const float py = wh > 0 ? y * frame.height / static_cast<float>(wh) : y;
    const ViewportFit& fit = view_->fit();
    return Point(fit.visible.min_x() + px / fit.scale,
                 fit.visible.min_y() + (frame.height - py) / fit.scale);
}

void Director::handle_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            enter_background();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            enter_foreground();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    on_frame_size_changed();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    enter_background();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    enter_foreground();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    request_redraw();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                mouse_down_ = true;
                touches_.touch_began(0, window_to_world(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouse_down_ && e.motion.which != SDL_TOUCH_MOUSEID)
                touches_.touch_moved(0, window_to_world(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouse_down_) {
                mouse_down_ = false;
                touches_.touch_ended(0, window_to_world(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            float dy = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
            touches_.wheel(window_to_world(static_cast<float>(mx), static_cast<float>(my)), dy);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int ww = 0, wh = 0;
            if (view_ && view_->window()) SDL_GetWindowSize(view_->window(), &ww, &wh);
            const Point p = window_to_world(e.tfinger.x * ww, e.tfinger.y * wh);
            // Finger ids start at 1; 0 is the mouse.
            const int id = static_cast<int>(e.tfinger.fingerId & 0x3fffffff) + 1;
            if (e.type == SDL_FINGERDOWN)
                touches_.touch_began(id, p);
            else if (e.type == SDL_FINGERMOTION)
                touches_.touch_moved(id, p);
            else
                touches_.touch_ended(id, p);
            break;
        }
        case SDL_TEXTINPUT:
            TextInput::type(e.text.text);
            break;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    TextInput::key(EditKey::Return);
                    break;
                case SDLK_BACKSPACE:
                    TextInput::key(EditKey::Backspace);
                    break;
                case SDLK_ESCAPE:
                    TextInput::key(EditKey::Escape);
                    break;
                default:
                    break;
            }
            break;
        default:
            // The wake event only ends the wait; the queue drains next.
            break;
    }
}

}  // namespace engine
