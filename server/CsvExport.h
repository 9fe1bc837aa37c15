#pragma once

#include <string>

#include "server/Storage.h"

namespace server {

// Writes every stored result as CSV: one row per table and board.
class CsvExport {
public:
    static std::string to_csv(Storage& storage);
    static bool write_file(Storage& storage, const std::string& path, std::string* error);
};

}  // namespace server
