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

// Open TrueType fonts, one per face and weight (emboldened or not),
// switched between pixel sizes with TTF_SetFontSize and between underlined
// and not with TTF_SetFontStyle. Opening a CJK face costs a few megabytes
// and several milliseconds; a font per size would hold one such face for
// every size the screens use, while switching sizes only drops the glyphs
// cached for the old one. UI thread only.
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
    // The regular face alone. Without a resolver the bold face is looked up
    // only when bold text first needs it: each system lookup loads a
    // fontconfig configuration of its own (several milliseconds), and most
    // screens draw no bold text at all.
    const FontFace& regular(const std::string& font_file);
    // Where the system faces found by the default resolution are remembered
    // for the next start (see FontMemo); empty, the default, remembers
    // nothing, so that tests and tools leave no file behind.
    void remember_faces_in(std::string memo_file) { memo_file_ = std::move(memo_file); }

    // Null when the face cannot be opened (reported to the log once). The
    // font is at `pixel_size` and `ttf_style` until the next get of the
    // same face and weight: use it before asking again.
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
    struct FamilyEntry {
        FontFamily faces;
        bool bold_known = false;
    };
    FamilyEntry& entry(const std::string& font_file, FontWeight needed);
    FontFace default_regular(const std::string& font_file) const;
    FontFace default_bold(const std::string& font_file) const;

    struct OpenFont {
        TTF_Font* font = nullptr;
        int pixel_size = 0;
        int style = 0;  // as last set, which SDL_ttf may report otherwise
    };
    using Key = std::tuple<FontFace, int>;  // face, the styles that change glyphs
    std::map<Key, OpenFont> fonts_;
    std::set<Key> failed_;
    Resolver resolver_;
    std::map<std::string, FamilyEntry> families_;
    std::string memo_file_;
};

}  // namespace engine
