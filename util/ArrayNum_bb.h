#pragma once

#include <algorithm>
#include <vector>

// A list of numbers in insertion order.
template <typename T>
class ArrayNum_bb {
public:
    std::vector<T> m_vecNum;

    void Add_One(T value, bool unique) {
        if (unique && isContain(value)) return;
        m_vecNum.push_back(value);
    }

    void Add_array(const ArrayNum_bb<T>* source, bool unique) {
        if (source == nullptr) return;
        const std::vector<T> items = source->m_vecNum;
        for (T v : items) Add_One(v, unique);
    }

    void Copy_from(const ArrayNum_bb<T>* source, bool clearFirst) {
        if (source == nullptr) {
            if (clearFirst) m_vecNum.clear();
            return;
        }
        const std::vector<T> items = source->m_vecNum;
        if (clearFirst) m_vecNum.clear();
        m_vecNum.insert(m_vecNum.end(), items.begin(), items.end());
    }

    T GetAT(int index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= m_vecNum.size()) return T(0);
        return m_vecNum[static_cast<std::size_t>(index)];
    }

    bool isContain(T value) const {
        return std::find(m_vecNum.begin(), m_vecNum.end(), value) != m_vecNum.end();
    }

    void RemoveValue(T value) {
        m_vecNum.erase(std::remove(m_vecNum.begin(), m_vecNum.end(), value), m_vecNum.end());
    }

    T PopOne_fromHead() {
        if (m_vecNum.empty()) return T(0);
        T first = m_vecNum.front();
        m_vecNum.erase(m_vecNum.begin());
        return first;
    }
};
