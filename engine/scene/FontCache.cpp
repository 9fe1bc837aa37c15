#include "engine/scene/FontCache.h"

#include <SDL.h>
#include <sys/stat.h>

#include "engine/base/FontLocator.h"
#include "engine/scene/TextureCache.h"

namespace engine {

namespace {

bool file_exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file other than the app's font, shipped under the resource root: it is
// drawn as it is, without a bold face.
bool is_own_file(const std::string& font_file, std::string* shipped) {
    *shipped = TextureCache::shared().path_of(font_file);
    return font_file != FontLocator::kShippedFont && !font_file.empty() && file_exists(*shipped);
}

}  // namespace

FontFace FontCache::default_regular(const std::string& font_file) const {
    // A font the app names and ships is used as it is; the app's own font
    // name falls back to the same design from the system.
    std::string shipped;
    if (is_own_file(font_file, &shipped)) return {shipped, 0};
    FontLookup regular =
        FontLocator::locate(TextureCache::shared().resource_root(), FontStyle::Regular, memo_file_);
    if (!regular.found) {
        SDL_Log("font: %s", regular.error.c_str());
        return {};
    }
    return {regular.path, regular.index};
}

FontFace FontCache::default_bold(const std::string& font_file) const {
    std::string shipped;
    if (is_own_file(font_file, &shipped)) return {};
    FontLookup bold =
        FontLocator::locate(TextureCache::shared().resource_root(), FontStyle::Bold, memo_file_);
    if (!bold.found) return {};
    return {bold.path, bold.index};
}

FontCache& FontCache::shared() {
    static FontCache cache;
    return cache;
}

FontCache::~FontCache() {
    clear();
}

void FontCache::set_resolver(Resolver resolver) {
    clear();
    resolver_ = std::move(resolver);
}

FontCache::FamilyEntry& FontCache::entry(const std::string& font_file, FontWeight needed) {
    auto it = families_.find(font_file);
    if (it == families_.end()) {
        FamilyEntry e;
        if (resolver_) {
            e.faces = resolver_(font_file);
            e.bold_known = true;
        } else {
            e.faces.regular = default_regular(font_file);
        }
        it = families_.emplace(font_file, std::move(e)).first;
    }
    FamilyEntry& e = it->second;
    if (needed == FontWeight::Bold && !e.bold_known) {
        // Without a regular face there is nothing to draw, bold or not.
        if (!e.faces.regular.path.empty()) e.faces.bold = default_bold(font_file);
        e.bold_known = true;
    }
    return e;
}

const FontFamily& FontCache::family(const std::string& font_file) {
    return entry(font_file, FontWeight::Bold).faces;
}

const FontFace& FontCache::regular(const std::string& font_file) {
    return entry(font_file, FontWeight::Regular).faces.regular;
}

TTF_Font* FontCache::get(const std::string& font_file, int pixel_size, FontWeight weight,
                         bool underline) {
    const FontFamily& fam = entry(font_file, weight).faces;
    int style = underline ? TTF_STYLE_UNDERLINE : TTF_STYLE_NORMAL;
    if (weight == FontWeight::Bold) {
        if (!fam.bold.path.empty()) {
            return get(fam.bold, pixel_size, style);
        }
        style |= TTF_STYLE_BOLD;
    }
    return get(fam.regular, pixel_size, style);
}

TTF_Font* FontCache::get(const FontFace& face, int pixel_size, int ttf_style) {
    if (face.path.empty() || pixel_size <= 0) {
        return nullptr;
    }
    // An underline or a strike is a line SDL_ttf draws beside the glyphs,
    // not another outline: it needs no face of its own, and opening a CJK
    // face again for it cost the tray's first opening milliseconds and
    // megabytes. Emboldening changes the glyphs, so it keeps its own.
    constexpr int kDrawnBeside = TTF_STYLE_UNDERLINE | TTF_STYLE_STRIKETHROUGH;
    Key key{face, ttf_style & ~kDrawnBeside};
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        OpenFont& open = it->second;
        if (open.pixel_size != pixel_size) {
            if (TTF_SetFontSize(open.font, pixel_size) != 0) {
                SDL_Log("font: cannot set %s (face %d) to %d px: %s", face.path.c_str(), face.index,
                        pixel_size, TTF_GetError());
                return nullptr;
            }
            open.pixel_size = pixel_size;
        }
        if (open.style != ttf_style) {
            TTF_SetFontStyle(open.font, ttf_style);
            open.style = ttf_style;
        }
        return open.font;
    }
    if (failed_.count(key) != 0) {
        return nullptr;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        SDL_Log("font: TTF_Init failed: %s", TTF_GetError());
        failed_.insert(key);
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontIndex(face.path.c_str(), pixel_size, face.index);
    if (font == nullptr) {
        SDL_Log("font: cannot open %s (face %d): %s", face.path.c_str(), face.index,
                TTF_GetError());
        failed_.insert(key);
        return nullptr;
    }
    TTF_SetFontStyle(font, ttf_style);
    // Light hinting keeps CJK strokes crisp at small sizes without the
    // uneven stems of full hinting.
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_.emplace(key, OpenFont{font, pixel_size, ttf_style});
    return font;
}

void FontCache::clear() {
    // After TTF_Quit the library that owns the faces is gone; closing them
    // then would touch freed memory.
    if (TTF_WasInit() != 0) {
        for (auto& [key, open] : fonts_) {
            TTF_CloseFont(open.font);
        }
    }
    fonts_.clear();
    failed_.clear();
    families_.clear();
}

int FontCache::measure(TTF_Font* font, std::string_view text) {
    if (font == nullptr || text.empty()) {
        return 0;
    }
    int w = 0;
    int h = 0;
    std::string s(text);
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
}

}  // namespace engine
