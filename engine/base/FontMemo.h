#pragma once

#include <optional>
#include <string>

#include "engine/base/FontLocator.h"

namespace engine {

// Faces that fontconfig found on an earlier start, kept in a small file of
// the app's own. Loading fontconfig's configuration costs several
// milliseconds and over a thousand system calls, most of what a start pays
// beyond a bare SDL program, while the answer changes only when fonts are
// installed or removed. A remembered face is trusted only while its file is
// the one that was found (same size and modification time) and holds the
// face index; anything else in the file, a damaged line included, is read as
// nothing remembered and the caller asks fontconfig again.
class FontMemo {
public:
    explicit FontMemo(std::string file) : file_(std::move(file)) {}

    std::optional<FontLookup> recall(const std::string& family, FontStyle style) const;

    // Remembers a found face, forgets a face that is no longer found; the
    // other entries stay. False when the file could not be written, which
    // costs only the next start its shortcut.
    bool store(const std::string& family, FontStyle style, const FontLookup& lookup) const;

private:
    std::string file_;
};

}  // namespace engine
