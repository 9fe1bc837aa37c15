#pragma once

#include <string>
#include <vector>

// A list of texts in insertion order; callers read the count from the vector.
class StringArray_bb {
public:
    std::vector<std::string> m_vecString;

    void AddOne(const std::string& text, bool unique);
    void Copy_fromArray(const StringArray_bb* source, bool clearFirst, bool unique);
    std::string getAT(int index) const;
    // Replaces the list with the fields of `text`; a trailing separator adds no
    // empty last field.
    void string_2_ThisArray(const std::string& text, const std::string& separator, bool skipEmpty);
    bool isContain_NoCase(const std::string& text) const;
};
