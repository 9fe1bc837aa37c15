#include "engine/base/FontLocator.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <memory>

#include "engine/base/FontMemo.h"

namespace engine {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

bool readable_file(const std::string& path) {
    return access(path.c_str(), R_OK) == 0;
}

std::string not_found_message(const std::string& family, FontStyle style) {
    std::string face = family + (style == FontStyle::Bold ? " Bold" : "");
    return "The font \"" + face + "\" is not installed. Install the Debian package " +
           FontLocator::kSystemPackage + " (apt-get install " + FontLocator::kSystemPackage +
           "), or ship " + FontLocator::kShippedFont + " with the app.";
}

// A matched pattern lists the family under several names (English first,
// then localised ones); any of them equal to the request is the real family.
bool has_family(FcPattern* match, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) {
            return true;
        }
    }
    return false;
}

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;

FontLookup ask_fontconfig(const std::string& family, FontStyle style) {
    FontLookup result;
    result.error = not_found_message(family, style);
    if (family.empty()) {
        return result;
    }
    // A private configuration per lookup (about 7 ms with a warm cache, and
    // a lookup happens only at start-up) instead of fontconfig's global one,
    // which FcInit leaves allocated for the life of the process and which
    // would be shared with any other fontconfig user in it.
    ConfigPtr config(FcInitLoadConfigAndFonts());
    if (!config) {
        return result;
    }
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) {
        return result;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                        style == FontStyle::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult res = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config.get(), pattern.get(), &res));
    if (!match || res != FcResultMatch || !has_family(match.get(), family)) {
        return result;
    }
    if (style == FontStyle::Bold) {
        // Without a bold file fontconfig hands back the regular face, which
        // would make bold text look regular instead of emboldened.
        int weight = 0;
        if (FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight) != FcResultMatch ||
            weight < FC_WEIGHT_DEMIBOLD) {
            return result;
        }
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return result;
    }
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) {
        index = 0;
    }
    std::string path(reinterpret_cast<const char*>(file));
    // The cache may name a file that a package removal took away.
    if (!readable_file(path)) {
        return result;
    }
    result.found = true;
    result.path = std::move(path);
    result.index = index;
    result.error.clear();
    return result;
}

}  // namespace

FontLookup FontLocator::find_system(const std::string& family, FontStyle style,
                                    const std::string& memo_file) {
    if (memo_file.empty()) return ask_fontconfig(family, style);
    const FontMemo memo(memo_file);
    if (std::optional<FontLookup> remembered = memo.recall(family, style)) return *remembered;
    FontLookup result = ask_fontconfig(family, style);
    memo.store(family, style, result);
    return result;
}

FontLookup FontLocator::locate(const std::string& resource_root, FontStyle style,
                               const std::string& memo_file) {
    if (style == FontStyle::Regular) {
        std::string shipped = resource_root;
        if (!shipped.empty() && shipped.back() != '/') {
            shipped += '/';
        }
        shipped += kShippedFont;
        if (readable_file(shipped)) {
            FontLookup result;
            result.found = true;
            result.path = std::move(shipped);
            return result;
        }
    }
    return find_system(kSystemFamily, style, memo_file);
}

}  // namespace engine
