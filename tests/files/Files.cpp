#include "Files.h"

#include <dirent.h>

#include <fstream>
#include <sstream>

namespace test_files {

std::vector<std::string> dir_entries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    return names;
}

Json::Value read_json_file(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    Json::Value v;
    Json::Reader().parse(s.str(), v);
    return v;
}

}  // namespace test_files
