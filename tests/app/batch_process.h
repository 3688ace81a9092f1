// The batch program run as a person runs it from a shell: what it printed on
// standard output and standard error, and how it exited.
#pragma once

#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bypass {

struct BatchRun {
    int exitCode = -1; // -1: it could not start, or a signal ended it
    std::string out;
    std::string err;
};

// Runs bypasscalc-batch with `arguments` as the shell reads them (quotes and
// all). Its standard error goes through a file beside `folder`, not in it, so
// that the folder holds only what the program wrote.
BatchRun runBatch(const std::string& arguments, const std::filesystem::path& folder);

// `text` with each "DIR" replaced by `folder`.
std::string withFolder(std::string text, const std::filesystem::path& folder);

// A test with a fresh folder of its own, named from `prefix`, and the batch
// program run in it: DIR in the arguments stands for the folder.
class BatchFolderTest : public testing::Test {
  protected:
    explicit BatchFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override { folder = makeScratchFolder(prefix_); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    // Writes the file into the folder; returns its path.
    std::string write(const std::string& name, const std::string& text) const {
        writeFile(folder / name, text);
        return path(name);
    }
    std::vector<std::string> filesInFolder() const { return fileNamesIn(folder); }

    BatchRun run(const std::string& arguments) const {
        return runBatch(withFolder(arguments, folder), folder);
    }

    std::filesystem::path folder;

  private:
    std::string prefix_;
};

} // namespace bypass
