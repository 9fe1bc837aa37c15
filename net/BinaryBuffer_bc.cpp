#include "net/BinaryBuffer_bc.h"

#include <cstddef>

BinaryBuffer_bc::~BinaryBuffer_bc() {
    Init_BinaryBuffer(0);
}

void BinaryBuffer_bc::Init_BinaryBuffer(int n) {
    delete[] m_pData;
    m_pData = n > 0 ? new char[static_cast<std::size_t>(n)]() : nullptr;
    m_iLen = n;
}

void BinaryBuffer_bc::adopt(char* data, int n) {
    if (data == m_pData) {
        m_iLen = data != nullptr ? n : 0;
        return;
    }
    delete[] m_pData;
    m_pData = data;
    m_iLen = data != nullptr ? n : 0;
}

char* BinaryBuffer_bc::release() {
    char* data = m_pData;
    m_pData = nullptr;
    m_iLen = 0;
    return data;
}
