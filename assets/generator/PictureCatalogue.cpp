#include "assets/generator/PictureCatalogue.h"

#include <set>
#include <sstream>

#include "assets/generator/BiddingPictures.h"
#include "assets/generator/PanelPictures.h"

namespace assets {

std::vector<Picture> PictureCatalogue::all() {
    std::vector<Picture> out;
    PanelPictures::add_to(out);
    BiddingPictures::add_to(out);
    return out;
}

std::vector<std::string> PictureCatalogue::missing_from_list(
    const std::vector<Picture>& pictures, const std::vector<std::string>& listed) {
    std::set<std::string> names(listed.begin(), listed.end());
    std::vector<std::string> out;
    for (const Picture& p : pictures) {
        if (names.count(p.path) == 0) {
            out.push_back(p.path);
        }
    }
    return out;
}

std::vector<std::string> PictureCatalogue::unknown_in_list(const std::vector<Picture>& pictures,
                                                           const std::vector<std::string>& listed) {
    std::set<std::string> paths;
    for (const Picture& p : pictures) {
        paths.insert(p.path);
    }
    std::vector<std::string> out;
    for (const std::string& name : listed) {
        if (paths.count(name) == 0) {
            out.push_back(name);
        }
    }
    return out;
}

std::vector<std::string> PictureCatalogue::parse_list(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        out.push_back(line.substr(start));
    }
    return out;
}

}  // namespace assets
