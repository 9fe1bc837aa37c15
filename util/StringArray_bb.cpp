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

void StringArray_bb::string_2_ThisArray(const std::string& text, const std::string& separator, bool skipEmpty) {
    m_vecString.clear();
    if (separator.empty()) {
        // Cutting at nothing would never end; the whole text is one field.
        if (!text.empty()) m_vecString.push_back(text);
        return;
    }
    std::string rest = text;
    while (!rest.empty()) {
        std::string field = StringFunc_bb::pop_str0(rest, separator);
        if (skipEmpty && field.empty()) continue;
        m_vecString.push_back(field);
    }
}

bool StringArray_bb::isContain_NoCase(const std::string& text) const {
    for (const std::string& s : m_vecString) {
        if (StringFunc_bb::CompareNoCase_rbool(s, text)) return true;
    }
    return false;
}
