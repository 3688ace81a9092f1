// A headless host with a scratch folder for the report and list files.
#pragma once

#include "headless_host.h"

#include <gtest/gtest.h>

#include "scratch_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bypass {

class RunFixture : public testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder("bypass_run"); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    std::string write(const std::string& name, const std::string& contents) const {
        writeFile(folder / name, contents);
        return path(name);
    }

    static std::string read(const std::string& file) { return readFile(file); }

    static std::vector<std::string> lines(const std::string& text) {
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

    // The files in the scratch folder, temporary ones included.
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void internalInputs(const std::string& n, const std::string& m, const std::string& r) {
        host.setFieldText(Field::Text1, n);
        host.setFieldText(Field::Text2, m);
        host.setFieldText(Field::Text4, r);
        host.setFieldText(Field::Text8, path("report.txt"));
    }

    std::filesystem::path folder;
    HeadlessHost host;
};

} // namespace bypass
