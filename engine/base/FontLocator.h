#pragma once

#include <string>

namespace engine {

enum class FontStyle { Regular, Bold };

// Where one face of a font lives: a file and, for a collection (.ttc), the
// index of the face inside it. `found` false means `error` says why and what
// to install.
struct FontLookup {
    bool found = false;
    std::string path;
    int index = 0;
    std::string error;
    // The face came from the faces remembered on an earlier start, not from
    // fontconfig.
    bool remembered = false;
};

// Finds the app's font. The app may ship its own file; a desktop install
// normally does not, and then the same design comes from the system's Noto
// Sans CJK SC (Source Han Sans under another name).
class FontLocator {
public:
    // The file name every screen asks for, relative to the resource root.
    static constexpr const char* kShippedFont = "fonts/SourceHanSansCN-Normal.otf";
    static constexpr const char* kSystemFamily = "Noto Sans CJK SC";
    static constexpr const char* kSystemPackage = "fonts-noto-cjk";

    // Regular: the shipped file under `resource_root` when it exists, else
    // the system family. Bold: the system family's bold face, because the app
    // ships no bold file; when the system has none either the result is not
    // found and the caller emboldens the regular face. With a `memo_file`
    // (see FontMemo) a system face found on an earlier start is used while
    // its file is unchanged, and a new lookup is remembered there.
    static FontLookup locate(const std::string& resource_root, FontStyle style,
                             const std::string& memo_file = {});

    // One face of `family` from fontconfig. fontconfig always answers with
    // its best match, which for a missing family is some Latin font without
    // CJK or suit glyphs, so a match of another family counts as not found.
    static FontLookup find_system(const std::string& family, FontStyle style,
                                  const std::string& memo_file = {});
};

}  // namespace engine
