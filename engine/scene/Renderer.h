#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/AffineTransform.h"
#include "engine/scene/Color.h"
#include "engine/scene/Vertex.h"

namespace engine {

// Turns triangles in a node's local coordinates into SDL_RenderGeometry
// calls. The director sets the design-to-pixel mapping before each frame;
// widgets only ever see design coordinates and their world transform.
class Renderer {
public:
    explicit Renderer(SDL_Renderer* renderer) : sdl_(renderer) {}

    SDL_Renderer* sdl() const { return sdl_; }

    // Design coordinates inside `visible` fill the whole output of
    // `output_w` × `output_h` pixels (y flipped: SDL's y points down).
    void set_viewport(const Rect& visible, int output_w, int output_h);
    const AffineTransform& design_to_pixels() const { return to_pixels_; }
    // Output pixels per design unit (the content scale of this frame).
    float pixels_per_unit() const { return pixels_per_unit_; }

    void clear(Color4B color);

    // `world` maps the vertices' local positions to design coordinates.
    // Without a texture the triangles are solid in the vertex colours.
    // Without indices every three vertices make a triangle.
    void draw_triangles(SDL_Texture* texture, const AffineTransform& world, const Vertex* vertices,
                        int count, const int* indices = nullptr, int index_count = 0);
    // A solid rectangle given in local coordinates.
    void fill_rect(const AffineTransform& world, const Rect& local, Color4B color);
    // `source` in texture pixels (y down) stretched over `local`; `tint`
    // multiplies the texture (white: as it is; alpha: opacity).
    void draw_texture(SDL_Texture* texture, const AffineTransform& world, const Rect& local,
                      const Rect& source, Color4B tint);

    // Nested clip rectangles in design coordinates (world space); each push
    // intersects with the current one.
    void push_clip(const Rect& world_rect);
    void pop_clip();

    // How a texture turned a quarter (text and cards along a side of the
    // table) is drawn: by default from a copy turned once and kept beside
    // the texture, as an axis-aligned blit; or, for a comparison, as
    // triangles every frame.
    enum class QuarterTurns { PreTurned, Triangles };
    void set_quarter_turns(QuarterTurns way) { quarter_turns_ = way; }

    // What each draw call put on the output, when recording (benches set
    // the same frame beside plain SDL calls): the texture (null for a
    // fill), the output rectangle it covered (for a turn that is not a
    // multiple of 90 degrees, the unturned rectangle around the same
    // centre, with `angle` clockwise), the source rectangle in texture
    // pixels, the colour.
    struct Recorded {
        SDL_Texture* texture = nullptr;
        SDL_Rect output{};
        SDL_Rect source{};
        SDL_Color color{};
        double angle = 0;
    };
    void record_into(std::vector<Recorded>* list) { recording_ = list; }

    // Geometry calls submitted since the counter was reset (tests, benches).
    std::uint64_t draw_calls() const { return draw_calls_; }
    void reset_draw_calls() { draw_calls_ = 0; }

private:
    void apply_clip();
    // The quarter-turned texture drawn as a blit; false when it cannot be
    // (a mirrored turn, a texture no GpuTexture owns), and then nothing
    // was drawn.
    bool draw_pre_turned(SDL_Texture* texture, const AffineTransform& t, const Rect& local,
                         const Rect& source, Color4B tint, int tw, int th);
    SDL_Texture* make_turned(SDL_Texture* texture, bool clockwise, int tw, int th);
    // The texture's pixels as ARGB8888, `tw` to a row; false when they
    // cannot be read back.
    bool read_pixels(SDL_Texture* texture, int tw, int th, Uint32* out);
    void record(SDL_Texture* texture, const AffineTransform& t, const Rect& local,
                const SDL_Rect& source, Color4B color);

    SDL_Renderer* sdl_;
    AffineTransform to_pixels_;
    float pixels_per_unit_ = 1;
    std::vector<SDL_Rect> clips_;
    std::vector<SDL_Vertex> scratch_;
    std::vector<int> split_;
    std::uint64_t draw_calls_ = 0;
    QuarterTurns quarter_turns_ = QuarterTurns::PreTurned;
    std::vector<Recorded>* recording_ = nullptr;
    // Pixels read back for a turn whose other way is not made yet, by the
    // serial of their texture, until the next frame: a seat's picture is
    // turned both ways in one frame (with labels turned between), and a
    // read back costs about as much as the turn.
    struct ReadBack {
        unsigned long long serial = 0;
        std::unique_ptr<Uint32[]> pixels;
    };
    std::vector<ReadBack> read_back_;
};

}  // namespace engine
