#include "engine/scene/TextTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/base/ViewArea.h"
#include "engine/scene/TextLayout.h"
#include "engine/scene/Utf8.h"

namespace engine {

namespace {

constexpr const char* kEllipsis = "\u2026";
// Before a view exists (tests of the texture alone) lines are held to this.
constexpr int kLongestLineWithoutView = 2048;

// The text up to its first `limit` characters, with an ellipsis when more
// followed. Only the kept part is walked, however long the text.
std::string cut_to(const std::string& text, std::size_t limit) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < limit && pos < text.size(); ++n) {
        Utf8::next(text, pos);
    }
    if (pos >= text.size()) {
        return text;
    }
    return text.substr(0, pos) + kEllipsis;
}

// The longest start of `line` that, followed by an ellipsis, is at most
// `width` pixels wide.
std::string cut_to_width(const std::string& line, int width, TTF_Font* f) {
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < line.size();) {
        starts.push_back(pos);
        Utf8::next(line, pos);
    }
    const auto end_of = [&](std::size_t k) { return k < starts.size() ? starts[k] : line.size(); };
    std::size_t lo = 0;
    std::size_t hi = starts.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (FontCache::measure(f, line.substr(0, end_of(mid)) + kEllipsis) <= width) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return line.substr(0, end_of(lo)) + kEllipsis;
}

// The line in white, as the pixels of a label are drawn; null for an empty
// line or when the font cannot draw it.
SDL_Surface* draw_line(TTF_Font* f, const std::string& line) {
    if (line.empty()) return nullptr;
    return TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
}

// Whether a line is drawn right away to learn its width: only when its
// picture cannot be much wider than a label ever shows (a glyph is at most
// about a square of the font's size), so that a long text from outside is
// measured and cut before anything of it is drawn.
bool draw_to_measure(const std::string& line, int font_pixels, int longest) {
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < line.size(); ++characters) Utf8::next(line, pos);
    return characters * static_cast<std::size_t>(std::max(font_pixels, 1)) <=
           2 * static_cast<std::size_t>(longest);
}

}  // namespace

void TextTexture::set_text(const std::string& text) {
    // A text from outside can be of any length; laying it out, let alone
    // drawing it, would cost time and memory in proportion to it, for
    // characters that no screen can show.
    std::string kept = cut_to(text, kMaxCharacters);
    if (kept == text_) {
        return;
    }
    text_ = std::move(kept);
    layout_dirty_ = pixels_dirty_ = true;
}

void TextTexture::set_style(const TextStyle& style) {
    if (style == style_) {
        return;
    }
    style_ = style;
    layout_dirty_ = pixels_dirty_ = true;
}

void TextTexture::set_scale(float pixels_per_unit) {
    if (!(pixels_per_unit > 0) || pixels_per_unit == scale_) {
        return;
    }
    scale_ = pixels_per_unit;
    layout_dirty_ = pixels_dirty_ = true;
}

TTF_Font* TextTexture::font() {
    int px = static_cast<int>(std::lround(style_.font_size * scale_));
    return FontCache::shared().get(style_.font_file, std::max(px, 1), style_.weight,
                                   style_.underline);
}

Size TextTexture::size() {
    layout(drawing_);
    return size_;
}

const std::vector<std::string>& TextTexture::lines() {
    layout(drawing_);
    return lines_;
}

void TextTexture::layout(Drawing drawing) {
    if (!layout_dirty_) {
        return;
    }
    layout_dirty_ = false;
    // Nothing is drawn longer than the view's longest side, nor taller than
    // twice it: more could only be seen shrunk past reading, and its pixels
    // would be made all the same.
    const Rect view = ViewArea::visible();
    const float side = std::max(view.size.width, view.size.height);
    const int longest =
        side > 0 ? static_cast<int>(std::lround(side * scale_)) : kLongestLineWithoutView;
    longest_line_ = longest;
    TextRasterCache& cache = TextRasterCache::shared();
    raster_ = text_.empty() ? nullptr : cache.find(text_, style_, scale_, longest);
    if (raster_) {
        lines_ = raster_->lines;
        line_widths_ = raster_->line_widths;
        pixel_width_ = raster_->pixel_width;
        pixel_height_ = raster_->pixel_height;
        size_ = raster_->size;
        return;
    }
    lines_.clear();
    line_widths_.clear();
    // An empty text has nothing to measure: asking for the font would only
    // switch the shared font's size and drop the glyphs cached for another.
    TTF_Font* f = text_.empty() ? nullptr : font();
    int max_width = static_cast<int>(std::floor(style_.dimensions.width * scale_));
    int text_width = 0;
    int line_skip = 0;
    std::vector<SDL_Surface*> drawn;
    if (f != nullptr && !text_.empty()) {
        lines_ = TextLayout::wrap(text_, max_width,
                                  [f](std::string_view s) { return FontCache::measure(f, s); });
        line_skip = TTF_FontLineSkip(f);
        const std::size_t most_lines =
            static_cast<std::size_t>(std::max(1, 2 * longest / std::max(line_skip, 1)));
        if (lines_.size() > most_lines) {
            lines_.resize(most_lines);
            lines_.back() += kEllipsis;
        }
        const int font_pixels = static_cast<int>(std::lround(style_.font_size * scale_));
        for (std::string& l : lines_) {
            // Drawn here, where its width is wanted, when the pixels are too:
            // once other labels have switched the shared font's size in
            // between, drawing would load every glyph again that measuring
            // loaded, and loading costs far more than placing a glyph. A
            // drawn line is exactly as wide as a measured one.
            SDL_Surface* line = drawing == Drawing::Soon && draw_to_measure(l, font_pixels, longest)
                                    ? draw_line(f, l)
                                    : nullptr;
            int w = line ? line->w : FontCache::measure(f, l);
            if (w > longest) {
                SDL_FreeSurface(line);
                line = nullptr;
                l = cut_to_width(l, longest, f);
                w = FontCache::measure(f, l);
            }
            drawn.push_back(line);
            line_widths_.push_back(w);
            text_width = std::max(text_width, w);
        }
    }
    int text_height = static_cast<int>(lines_.size()) * line_skip;
    pixel_width_ = style_.dimensions.width > 0
                       ? static_cast<int>(std::lround(style_.dimensions.width * scale_))
                       : text_width;
    pixel_height_ = style_.dimensions.height > 0
                        ? static_cast<int>(std::lround(style_.dimensions.height * scale_))
                        : text_height;
    size_ = Size(style_.dimensions.width > 0 ? style_.dimensions.width : text_width / scale_,
                 style_.dimensions.height > 0 ? style_.dimensions.height : text_height / scale_);
    if (text_.empty()) return;
    raster_ = std::make_shared<TextRasterCache::Raster>();
    raster_->lines = lines_;
    raster_->line_widths = line_widths_;
    raster_->pixel_width = pixel_width_;
    raster_->pixel_height = pixel_height_;
    raster_->size = size_;
    raster_->line_skip = line_skip;
    raster_->drawn_lines = std::move(drawn);
    cache.store(text_, style_, scale_, longest, raster_);
}

SDL_Surface* TextTexture::rasterize() {
    if (pixel_width_ <= 0 || pixel_height_ <= 0) {
        return nullptr;
    }
    std::vector<SDL_Surface*> drawn(lines_.size(), nullptr);
    int line_skip = 0;
    if (raster_ && raster_->drawn_lines.size() == lines_.size()) {
        drawn.swap(raster_->drawn_lines);
        raster_->free_drawn_lines();
        line_skip = raster_->line_skip;
    }
    auto free_drawn = [&drawn] {
        for (SDL_Surface* line : drawn) SDL_FreeSurface(line);
    };
    // The font only for lines the layout did not draw: asking for it
    // switches the shared font's size, which drops the glyphs it holds.
    TTF_Font* f = nullptr;
    bool all_drawn = line_skip > 0;
    for (std::size_t i = 0; i < lines_.size() && all_drawn; ++i)
        all_drawn = drawn[i] != nullptr || lines_[i].empty();
    if (!all_drawn) {
        f = font();
        if (f == nullptr) {
            free_drawn();
            return nullptr;
        }
        line_skip = TTF_FontLineSkip(f);
    }
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, pixel_width_, pixel_height_, 32,
                                                         SDL_PIXELFORMAT_ARGB8888);
    if (canvas == nullptr) {
        free_drawn();
        return nullptr;
    }
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));
    int total = static_cast<int>(lines_.size()) * line_skip;
    int y = 0;
    if (style_.v_align == VAlign::Center) {
        y = (pixel_height_ - total) / 2;
    } else if (style_.v_align == VAlign::Bottom) {
        y = pixel_height_ - total;
    }
    for (std::size_t i = 0; i < lines_.size(); ++i, y += line_skip) {
        SDL_Surface* line = drawn[i] ? drawn[i] : f ? draw_line(f, lines_[i]) : nullptr;
        drawn[i] = nullptr;
        if (line == nullptr) {
            continue;
        }
        int x = 0;
        if (style_.h_align == HAlign::Center) {
            x = (pixel_width_ - line->w) / 2;
        } else if (style_.h_align == HAlign::Right) {
            x = pixel_width_ - line->w;
        }
        // The canvas is transparent white, so blending white glyphs onto it
        // keeps the colour white and only adds coverage: no dark fringes,
        // and lines whose descenders reach into the next line still merge.
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
        SDL_Rect dst{x, y, line->w, line->h};
        SDL_BlitSurface(line, nullptr, canvas, &dst);
        SDL_FreeSurface(line);
    }
    return canvas;
}

SDL_Texture* TextTexture::texture(SDL_Renderer* renderer) {
    layout(Drawing::Soon);
    if (!pixels_dirty_) {
        if (SDL_Texture* t = texture_.get()) {
            return t;
        }
    }
    texture_.reset();
    pixels_dirty_ = false;
    if (renderer == nullptr || lines_.empty()) {
        return nullptr;
    }
    SDL_Surface* canvas = raster_ ? raster_->pixels : nullptr;
    SDL_Surface* own = nullptr;
    if (canvas == nullptr) {
        canvas = rasterize();
        if (canvas == nullptr) {
            return nullptr;
        }
        TextRasterCache::shared().count_rasterised();
        if (raster_) {
            raster_->pixels = canvas;
            TextRasterCache::shared().store(text_, style_, scale_, longest_line_, raster_);
        } else {
            own = canvas;
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, canvas);
    if (own != nullptr) {
        SDL_FreeSurface(own);
    }
    if (t == nullptr) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    texture_.reset(t);
    ++build_count_;
    return t;
}

}  // namespace engine
