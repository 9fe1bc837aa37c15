#pragma once

#include <string>

// Whole-file access to the app's writable directory.
class CFileFunc {
public:
    // Replaces the file `name` of the writable directory with `text` (see
    // engine::FileUtils::write_file_atomic: never half written, owner-only)
    // and returns its full path, also when the write failed.
    static std::string Write_stdstr(const std::string& name, const std::string& text);
    // The content of the file `name`, "" when it is missing or unreadable.
    static std::string Read_stdstr(const std::string& name);
};
