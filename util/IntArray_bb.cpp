#include "util/IntArray_bb.h"

#include "util/Convert_bb.h"

namespace {

std::string run_text(const ArrayNum_bb<int>& run) {
    const std::vector<int>& v = run.m_vecNum;
    if (v.size() == 1) return Convert_bb::int_2_string(v.front(), true);
    return Convert_bb::int_2_string(v.front(), true) + "~" +
           Convert_bb::int_2_string(v.back(), true);
}

void append_field(std::string& out, const std::string& field) {
    if (!out.empty()) out += ",";
    out += field;
}

}  // namespace

std::string IntArray_bb::getTipString() const {
    if (m_vecNum.empty()) return std::string();
    if (m_vecNum.size() == 1) return Convert_bb::int_2_string(m_vecNum.front(), true);

    // The procedure below is the one the clear-input dialog has always shown:
    // stored order, no sorting, and a repeated last number written once.
    ArrayNum_bb<int> work;
    work.m_vecNum = m_vecNum;
    ArrayNum_bb<int> run;
    std::string out;
    while (!work.m_vecNum.empty()) {
        int x = work.PopOne_fromHead();
        bool lastWritten;
        // Widened: a run may end at INT_MAX.
        if (run.m_vecNum.empty() || static_cast<long long>(x) == run.m_vecNum.back() + 1LL) {
            run.m_vecNum.push_back(x);
            if (!work.m_vecNum.empty()) continue;
            lastWritten = true;
        } else if (!work.m_vecNum.empty()) {
            lastWritten = false;
        } else {
            lastWritten = run.m_vecNum.back() == x;
        }
        append_field(out, run_text(run));
        if (work.m_vecNum.empty() && !lastWritten)
            append_field(out, Convert_bb::int_2_string(x, true));
        run.m_vecNum.assign(1, x);
    }
    return out;
}
