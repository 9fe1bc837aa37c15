#pragma once
// What tests read back from the files the code under test wrote.
#include <json/json.h>

#include <string>
#include <vector>

namespace test_files {

// The names in a folder, without "." and ".."; none when it cannot be read.
// Tests compare it to what they expect, so leftovers such as temporary
// files show up.
std::vector<std::string> dir_entries(const std::string& dir);

// A JSON file's value; null when the file is missing or does not parse.
Json::Value read_json_file(const std::string& path);

}  // namespace test_files
