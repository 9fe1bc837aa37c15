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
