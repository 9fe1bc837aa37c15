#include "engine/base/FontMemo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/FileUtils.h"

namespace engine {

namespace {

constexpr std::string_view kHeader = "font-faces 1";

// One line per face: family, style, face index, file size, modification
// time in nanoseconds and path, separated by tabs. The path is last so that
// it may hold anything but a tab or a line end.
struct Entry {
    std::string family;
    std::string style;
    int index = 0;
    std::int64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::string path;
};

const char* style_name(FontStyle style) {
    return style == FontStyle::Bold ? "bold" : "regular";
}

template <typename T>
bool parse_number(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

std::optional<Entry> parse_line(std::string_view line) {
    std::vector<std::string_view> fields;
    while (fields.size() < 5) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return std::nullopt;
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    Entry e;
    e.family = fields[0];
    e.style = fields[1];
    e.path = line;
    if (e.family.empty() || e.path.empty() || e.path.find('\t') != std::string::npos ||
        !parse_number(fields[2], e.index) || !parse_number(fields[3], e.size) ||
        !parse_number(fields[4], e.mtime_ns) || e.index < 0) {
        return std::nullopt;
    }
    return e;
}

std::vector<Entry> read_entries(const std::string& file) {
    std::vector<Entry> entries;
    std::string text;
    if (!FileUtils::read_file(file, text)) return entries;
    std::string_view rest(text);
    bool first = true;
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        // A last line without its line end was cut short by a failed write.
        if (nl == std::string_view::npos) break;
        const std::string_view line = rest.substr(0, nl);
        rest.remove_prefix(nl + 1);
        if (first) {
            if (line != kHeader) return {};
            first = false;
            continue;
        }
        if (std::optional<Entry> e = parse_line(line)) entries.push_back(std::move(*e));
    }
    return entries;
}

std::int64_t mtime_ns_of(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

std::uint32_t big_endian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// fontconfig keeps a variable font's named instance in the upper 16 bits of
// the index; the face inside a collection is the lower half. A face past
// the first exists only in a collection ("ttcf") that counts that many.
bool holds_face(int fd, int index) {
    const std::uint32_t face = static_cast<std::uint32_t>(index) & 0xFFFF;
    if (face == 0) return true;
    unsigned char head[12];
    if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return false;
    return std::string_view(reinterpret_cast<const char*>(head), 4) == "ttcf" &&
           big_endian32(head + 8) > face;
}

bool still_the_found_file(const Entry& e) {
    const int fd = ::open(e.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == e.size &&
                      mtime_ns_of(st) == e.mtime_ns && holds_face(fd, e.index);
    ::close(fd);
    return same;
}

}  // namespace

std::optional<FontLookup> FontMemo::recall(const std::string& family, FontStyle style) const {
    for (const Entry& e : read_entries(file_)) {
        if (e.family != family || e.style != style_name(style)) continue;
        if (!still_the_found_file(e)) return std::nullopt;
        FontLookup found;
        found.found = true;
        found.path = e.path;
        found.index = e.index;
        found.remembered = true;
        return found;
    }
    return std::nullopt;
}

bool FontMemo::store(const std::string& family, FontStyle style, const FontLookup& lookup) const {
    std::vector<Entry> entries = read_entries(file_);
    std::erase_if(entries, [&](const Entry& e) {
        return e.family == family && e.style == style_name(style);
    });
    struct stat st {};
    const bool writable_names = family.find_first_of("\t\n") == std::string::npos &&
                                lookup.path.find_first_of("\t\n") == std::string::npos;
    if (lookup.found && writable_names && !family.empty() &&
        ::stat(lookup.path.c_str(), &st) == 0) {
        entries.push_back(
            {family, style_name(style), lookup.index, st.st_size, mtime_ns_of(st), lookup.path});
    }
    std::string text(kHeader);
    text += '\n';
    for (const Entry& e : entries) {
        text += e.family + '\t' + e.style + '\t' + std::to_string(e.index) + '\t' +
                std::to_string(e.size) + '\t' + std::to_string(e.mtime_ns) + '\t' + e.path + '\n';
    }
    std::string old;
    const bool exists = FileUtils::read_file(file_, old);
    if (exists ? old == text : entries.empty()) return true;
    // A memo lost to a power cut costs one start a lookup; a flush would
    // cost every start that has to look up.
    return FileUtils::write_file_atomic(file_, text, FileUtils::Flush::No);
}

}  // namespace engine
