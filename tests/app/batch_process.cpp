/*
 * Starts the batch program through the shell, collects its two output streams and its exit code,
 * and fills folder names into argument texts.
 */
#include "tests/app/batch_process.h"

#include <sys/wait.h>

#include <cstdio>

namespace bypass {

BatchRun runBatch(const std::string& arguments, const std::filesystem::path& folder) {
    const std::string errFile =
        (folder.parent_path() / (folder.filename().string() + ".err")).string();
    const std::string command = std::string(BATCH_PROGRAM) + " " + arguments + " 2>" + errFile;
    BatchRun result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        return result;
    }
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        result.out.append(buffer, got);
    }
    // Standard output has been read to its end by now, so the program cannot stay blocked on a
    // full pipe while this waits.
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = readFile(errFile);
    std::filesystem::remove(errFile);
    return result;
}

std::string withFolder(std::string text, const std::filesystem::path& folder) {
    const std::string name = folder.string();
    // The search goes on behind the inserted name, so a folder name that contains DIR is not
    // expanded again.
    for (size_t at = text.find("DIR"); at != std::string::npos;
         at = text.find("DIR", at + name.size())) {
        text.replace(at, 3, name);
    }
    return text;
}

} // namespace bypass
