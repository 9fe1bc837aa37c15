#pragma once

#include <string>

namespace engine {

enum class Language { Chinese, English };

// The app's own files and the platform facts around them.
class FileUtils {
public:
    // The app's writable directory, ending in '/', created when missing. On
    // Linux $XDG_DATA_HOME/table-terminal/ (~/.local/share/table-terminal/);
    // set_writable_directory (the --data-dir option) names another.
    static std::string writable_directory();
    static void set_writable_directory(const std::string& dir);

    // The whole file; false when it does not exist or cannot be read.
    static bool read_file(const std::string& path, std::string& out);

    // Replaces the file so that a reader sees the old content or the new one,
    // never a part: a temporary file in the same directory, flushed to disk,
    // then renamed over the old one. The file is readable and writable by its
    // owner only. Flush::No skips the two flushes (about 10 ms on a disk) for
    // a file whose reader checks what it reads and can do without it, since
    // after a power loss the file may then be empty or old.
    enum class Flush { ToDisk, No };
    static bool write_file_atomic(const std::string& path, const std::string& data,
                                  Flush flush = Flush::ToDisk);

    // The directory of the running program (without a trailing '/'): the
    // pictures and fonts ship next to it.
    static std::string executable_directory();

    // Chinese for a zh* locale, English for every other.
    static Language system_language();

    // Creates every missing directory of `dir` (mode 0700); true when it exists.
    static bool make_directories(const std::string& dir);
};

}  // namespace engine
