#pragma once

#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace engine {

// One face of a font file; `index` picks the face of a collection (.ttc).
struct FontFace {
    std::string path;
    int index = 0;

    bool operator==(const FontFace&) const = default;
    auto operator<=>(const FontFace&) const = default;
};

struct FontFamily {
    FontFace regular;
    FontFace bold;
};

enum class FontWeight { Regular, Bold };

// Open TrueType fonts, one per face, pixel size and style. Opening a CJK face
// costs a few megabytes and several milliseconds, so every label of the same
// size shares one. UI thread only.
class FontCache {
public:
    static FontCache& shared();

    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Maps the font file a label names to the faces that draw it. Without a
    // resolver: the app's font through FontLocator (the shipped file under
    // the resource root, else the system face of the same design); any other
    // file under the resource root as it is. An empty bold face means that
    // bold text is emboldened by SDL_ttf. Tests install their own.
    using Resolver = std::function<FontFamily(const std::string& font_file)>;
    void set_resolver(Resolver resolver);
    const FontFamily& family(const std::string& font_file);

    // Null when the face cannot be opened (reported to the log once).
    TTF_Font* get(const std::string& font_file, int pixel_size, FontWeight weight, bool underline);
    TTF_Font* get(const FontFace& face, int pixel_size, int ttf_style);

    // Closes every font and forgets the resolved families; run before
    // TTF_Quit.
    void clear();
    std::size_t open_count() const { return fonts_.size(); }

    // Width in pixels of one line of text.
    static int measure(TTF_Font* font, std::string_view text);

private:
    FontCache() = default;
    static FontFamily default_family(const std::string& font_file);

    using Key = std::tuple<FontFace, int, int>;
    std::map<Key, TTF_Font*> fonts_;
    std::set<Key> failed_;
    Resolver resolver_;
    std::map<std::string, FontFamily> families_;
};

}  // namespace engine
