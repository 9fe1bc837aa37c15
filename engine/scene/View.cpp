#include "engine/scene/View.h"

#include "util/Log.h"

namespace engine {
namespace {
ViewOptions& defaults() {
    static ViewOptions options;
    return options;
}
}  // namespace

void View::set_default_options(const ViewOptions& options) {
    defaults() = options;
}
const ViewOptions& View::default_options() {
    return defaults();
}

std::unique_ptr<View> View::create(const std::string& name) {
    return create(name, default_options());
}

std::unique_ptr<View> View::create(const std::string& name, const ViewOptions& options) {
    std::unique_ptr<View> view(new View());
    view->name_ = name;
    view->options_ = options;
    const int w = options.width > 0 ? options.width : 480;
    const int h = options.height > 0 ? options.height : 720;
    view->options_.width = w;
    view->options_.height = h;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    view->window_ =
        SDL_CreateWindow(name.c_str(), options.placed ? options.x : SDL_WINDOWPOS_CENTERED,
                         options.placed ? options.y : SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!view->window_) {
        util::log(util::LogLevel::Error, "engine", "cannot create the window: %s", SDL_GetError());
        return nullptr;
    }
    // Headless frames are read back pixel by pixel: the software renderer
    // is the one that works on every machine without a display.
    const Uint32 renderer_flags = options.headless
                                      ? SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE
                                      : SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    view->renderer_ = SDL_CreateRenderer(view->window_, -1, renderer_flags);
    if (!view->renderer_ && !options.headless)
        view->renderer_ = SDL_CreateRenderer(view->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!view->renderer_) {
        util::log(util::LogLevel::Error, "engine", "cannot create a renderer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(view->renderer_, SDL_BLENDMODE_BLEND);
    if (options.headless) view->make_target();
    view->update_fit();
    return view;
}

View::~View() {
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

void View::make_target() {
    if (target_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_DestroyTexture(target_);
        target_ = nullptr;
    }
    target_w_ = options_.width;
    target_h_ = options_.height;
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                target_w_, target_h_);
    if (!target_) {
        util::log(util::LogLevel::Error, "engine", "cannot create the frame texture: %s",
                  SDL_GetError());
        return;
    }
    SDL_SetRenderTarget(renderer_, target_);
}

Size View::get_frame_size() const {
    if (target_) return Size(static_cast<float>(target_w_), static_cast<float>(target_h_));
    int w = 0, h = 0;
    if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0)
        return Size(static_cast<float>(w), static_cast<float>(h));
    return Size(static_cast<float>(options_.width), static_cast<float>(options_.height));
}

void View::set_frame_size(int width, int height) {
    if (width <= 0 || height <= 0) return;
    options_.width = width;
    options_.height = height;
    if (window_) SDL_SetWindowSize(window_, width, height);
    if (options_.headless && renderer_) make_target();
    update_fit();
}

void View::set_design_resolution_size(float width, float height) {
    if (width > 0 && height > 0) design_ = Size(width, height);
    update_fit();
}

void View::update_fit() {
    fit_ = ResolutionPolicy::no_border(get_frame_size(), design_);
}

}  // namespace engine
