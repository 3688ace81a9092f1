// A fresh, empty folder for one test's files, named after the process and the
// test so that tests running side by side never share one.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bypass {

inline std::filesystem::path makeScratchFolder(const std::string& prefix) {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterised tests are named "Test/Case": keep the folder one level deep.
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (prefix + "_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline void writeFile(const std::filesystem::path& file, const std::string& contents) {
    std::ofstream out(file, std::ios::binary);
    out << contents;
}

inline std::string readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// A report's lines, split at its CR LF line ends.
inline std::vector<std::string> reportLines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            result.push_back(text.substr(start));
            break;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return result;
}

// A report's lines without those that say when it was written: its first two
// and its last. A report too short to hold them comes back whole.
inline std::vector<std::string> reportLinesWithoutStamps(const std::string& text) {
    std::vector<std::string> all = reportLines(text);
    if (all.size() < 3) {
        return all;
    }
    return std::vector<std::string>(all.begin() + 2, all.end() - 1);
}

// The names of the files in a folder, hidden and temporary ones included, sorted.
inline std::vector<std::string> fileNamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace bypass
