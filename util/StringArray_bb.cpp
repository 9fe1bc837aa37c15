#include "util/StringArray_bb.h"

#include "util/StringFunc_bb.h"

void StringArray_bb::AddOne(const std::string& text, bool unique) {
    if (unique && isContain_NoCase(text)) return;
    m_vecString.push_back(text);
}

void StringArray_bb::Copy_fromArray(const StringArray_bb* source, bool clearFirst, bool unique) {
    if (source == nullptr) {
        if (clearFirst) m_vecString.clear();
        return;
    }
    // Copy first: the source may be this very list.
    const std::vector<std::string> items = source->m_vecString;
    if (clearFirst) m_vecString.clear();
    for (const std::string& s : items) AddOne(s, unique);
}

std::string StringArray_bb::getAT(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_vecString.size()) return std::string();
    return m_vecString[static_cast<std::size_t>(index)];
}

void StringArray_bb::string_2_ThisArray(const std::string& text, const std::string& separator,
                                        bool skipEmpty) {
    m_vecString.clear();
    if (separator.empty()) {
        // Cutting at nothing would never end; the whole text is one field.
        if (!text.empty()) m_vecString.push_back(text);
        return;
    }
    // The same fields as repeated pop_str0 calls, but walked with an offset:
    // cutting each field off the front would copy the rest of the text every
    // time, and a server text of many short fields would take quadratic time.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t p = text.find(separator, pos);
        std::size_t end = p == std::string::npos ? text.size() : p;
        if (!(skipEmpty && end == pos)) m_vecString.push_back(text.substr(pos, end - pos));
        pos = p == std::string::npos ? text.size() : p + separator.size();
    }
}

bool StringArray_bb::isContain_NoCase(const std::string& text) const {
    for (const std::string& s : m_vecString) {
        if (StringFunc_bb::CompareNoCase_rbool(s, text)) return true;
    }
    return false;
}
