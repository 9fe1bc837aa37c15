#pragma once

// An owned byte array: m_iLen bytes at m_pData (null when m_iLen <= 0).
class BinaryBuffer_bc {
public:
    BinaryBuffer_bc() = default;
    BinaryBuffer_bc(const BinaryBuffer_bc&) = delete;
    BinaryBuffer_bc& operator=(const BinaryBuffer_bc&) = delete;
    ~BinaryBuffer_bc();

    // Frees the old bytes; for n > 0 allocates n zero bytes. The count is n.
    void Init_BinaryBuffer(int n);

    // Frees the old bytes and takes `data` (from new[], at least n bytes)
    // with the count n: how received bytes change hands without a copy.
    void adopt(char* data, int n);
    // Gives the bytes up to the caller (who frees them with delete[]); the
    // buffer is then empty.
    char* release();

    char* m_pData = nullptr;
    int m_iLen = 0;
};
