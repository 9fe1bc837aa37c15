#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/ApplicationDelegate.h"
#include "engine/scene/Ref.h"
#include "engine/scene/TouchDispatcher.h"
#include "engine/scene/View.h"

union SDL_Event;

namespace engine {

class Renderer;
class Scene;

// The one UI loop: view, running scene, scheduler, touches, drawing. UI
// thread only (other threads post to UiThreadQueue).
//
// Each loop turn: wait for an event, a posted task or the next timer; run
// the events; drain the UI-thread queue; tick the scheduler; draw when
// something changed; drain the autorelease pool. With nothing changing and
// no timer due, the loop sleeps.
//
// A change made by an event or a posted task (a touch's effect, an answer
// dispatched) is drawn in the same turn; only changes made by timers and
// running animations wait for the next frame slot of the interval, which
// is what keeps a moving screen from drawing faster than it needs. One
// exception: while a request's answer is on its way (UiThreadQueue::
// expect_post) a touch's frame is held back for it, briefly, so that the
// answer does not wait behind the button's release frame.
class Director {
public:
    static Director& instance();
    // The thread that first asked for the director: the one that runs the
    // loop and owns every node.
    bool on_ui_thread() const;

    // --- application ------------------------------------------------------
    // Initialises SDL (video, ttf, image), asks the delegate for the context
    // attributes, runs did_finish_launching, then the loop until end().
    // Returns the exit status.
    int run(ApplicationDelegate& delegate);
    // The first half of run(): SDL, context attributes, the launch handler.
    bool launch(ApplicationDelegate& delegate);
    // The second half: loop turns until end(); returns the exit status.
    int main_loop();
    // SDL set-up without a delegate or loop, for tests and the harness.
    bool init_sdl();
    void shutdown();
    void set_delegate(ApplicationDelegate* delegate) { delegate_ = delegate; }
    // Leaves the loop after the current turn.
    void end() { quit_ = true; }
    // Forgets an end() that has not been acted on (a harness run after
    // another in one process).
    void clear_end() { quit_ = false; }
    bool quitting() const { return quit_; }
    // One loop turn; waits at most `max_wait_ms` (0: do not wait).
    void step(int max_wait_ms);
    // Run the loop for `ms` milliseconds of real time.
    void run_for(int ms);

    // --- view -------------------------------------------------------------
    View* get_view() const { return view_.get(); }
    void set_view(std::unique_ptr<View> view);
    void set_animation_interval(double seconds);
    double get_animation_interval() const { return interval_; }
    void set_content_scale_factor(float f) { content_scale_ = f; }
    float get_content_scale_factor() const { return content_scale_; }
    // The design resolution; 480 × 720 until a view says otherwise.
    Size get_win_size() const;
    Size get_visible_size() const;
    Point get_visible_origin() const;

    // --- scenes -----------------------------------------------------------
    void run_with_scene(Scene* scene);
    // The old scene leaves (cleaned up) at once; the new one enters.
    void replace_scene(Scene* scene);
    Scene* get_running_scene() const { return scene_.get(); }

    // --- animation --------------------------------------------------------
    // Stopped: neither timers nor frames run; events and the UI-thread
    // queue still do, so nothing posted is lost.
    void stop_animation();
    void start_animation();
    bool is_animation_stopped() const { return stopped_; }

    // --- services ---------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    TouchDispatcher& touch_dispatcher() { return touches_; }
    Renderer* renderer() const { return renderer_.get(); }

    // --- drawing ----------------------------------------------------------
    void request_redraw() {
        dirty_ = true;
        if (!paced_) prompt_ = true;
    }
    bool needs_redraw() const { return dirty_; }
    // Whether the pending change is drawn without waiting for the frame slot.
    bool redraw_is_prompt() const { return dirty_ && prompt_; }
    // Draws the running scene now (if there is a view) and clears the flag.
    void draw_frame();
    std::uint64_t frames_drawn() const { return frames_drawn_; }
    // Real time at which the last frame drawn by draw_frame was presented.
    std::chrono::steady_clock::time_point last_frame_end() const { return last_frame_end_; }
    // Pictures a later screen will need: their files are decoded on a
    // worker once the next frame is on screen (so that start-up does not
    // wait for them) and made into textures a few per turn as they come.
    void prefetch_pictures_after_frame(std::vector<std::string> names);
    // A PNG of the current frame (drawn afresh).
    bool save_screenshot(const std::string& path);

    // --- input ------------------------------------------------------------
    // Window pixels (y down) to world design coordinates.
    Point window_to_world(float x, float y) const;
    // One SDL event, as the loop would handle it (tests inject events).
    void handle_event(const SDL_Event& event);
    // The window was resized: fit again, keep ViewArea current, relayout.
    void on_frame_size_changed();

private:
    Director() = default;
    void apply_fit();
    void wait_for_work(int max_wait_ms);
    void enter_background();
    void enter_foreground();
    void start_prefetch();

    ApplicationDelegate* delegate_ = nullptr;
    std::unique_ptr<View> view_;
    std::unique_ptr<Renderer> renderer_;
    Ref<Scene> scene_;
    Scheduler scheduler_;
    TouchDispatcher touches_;
    double interval_ = 1.0 / 60;
    float content_scale_ = 1;
    bool stopped_ = false;
    bool in_background_ = false;
    bool dirty_ = true;
    // The change waiting to be drawn came from an event or a posted task.
    bool prompt_ = true;
    // Set while timers tick and while a frame is drawn: what changes then
    // waits for the frame slot.
    bool paced_ = false;
    bool quit_ = false;
    bool sdl_up_ = false;
    bool mouse_down_ = false;
    std::uint64_t frames_drawn_ = 0;
    util::Clock::TimePoint last_frame_{};
    std::chrono::steady_clock::time_point last_frame_end_{};
    std::uint32_t wake_event_ = 0;
    struct SDL_semaphore* wake_sem_ = nullptr;
    struct WakeGate {
        std::mutex mutex;
        bool open = true;
    };
    std::shared_ptr<WakeGate> wake_gate_;
    bool polling_wait_ = false;
    std::vector<std::string> prefetch_names_;
};

}  // namespace engine
