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

}  // namespace

FontFamily FontCache::default_family(const std::string& font_file) {
    const std::string& root = TextureCache::shared().resource_root();
    FontFamily f;
    // A font the app names and ships is used as it is; the app's own font
    // name falls back to the same design from the system.
    std::string shipped = TextureCache::shared().path_of(font_file);
    if (font_file != FontLocator::kShippedFont && !font_file.empty() && file_exists(shipped)) {
        f.regular = {shipped, 0};
        return f;
    }
    FontLookup regular = FontLocator::locate(root, FontStyle::Regular);
    if (!regular.found) {
        SDL_Log("font: %s", regular.error.c_str());
        return f;
    }
    f.regular = {regular.path, regular.index};
    FontLookup bold = FontLocator::locate(root, FontStyle::Bold);
    if (bold.found) {
        f.bold = {bold.path, bold.index};
    }
    return f;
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

const FontFamily& FontCache::family(const std::string& font_file) {
    auto it = families_.find(font_file);
    if (it == families_.end()) {
        FontFamily f = resolver_ ? resolver_(font_file) : default_family(font_file);
        it = families_.emplace(font_file, std::move(f)).first;
    }
    return it->second;
}

TTF_Font* FontCache::get(const std::string& font_file, int pixel_size, FontWeight weight,
                         bool underline) {
    const FontFamily& fam = family(font_file);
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
    Key key{face, pixel_size, ttf_style};
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        return it->second;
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
    fonts_.emplace(key, font);
    return font;
}

void FontCache::clear() {
    // After TTF_Quit the library that owns the faces is gone; closing them
    // then would touch freed memory.
    if (TTF_WasInit() != 0) {
        for (auto& [key, font] : fonts_) {
            TTF_CloseFont(font);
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
