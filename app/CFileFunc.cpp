/*
 * Reads and writes whole text files by joining the given name to the writable directory; a failed
 * read and an empty file both return an empty string.
 */
#include "app/CFileFunc.h"

#include "engine/base/FileUtils.h"

std::string CFileFunc::Write_stdstr(const std::string& name, const std::string& text) {
    std::string path = engine::FileUtils::writable_directory() + name;
    engine::FileUtils::write_file_atomic(path, text);
    return path;
}

std::string CFileFunc::Read_stdstr(const std::string& name) {
    std::string text;
    if (!engine::FileUtils::read_file(engine::FileUtils::writable_directory() + name, text))
        return std::string();
    return text;
}
