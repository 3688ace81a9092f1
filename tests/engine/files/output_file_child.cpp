// Helper for the output-file tests: starts an output file and waits to be
// ended by a signal, as a program killed in the middle of writing would be.
//
//   output_file_child TARGET anonymous|named
//
// Prints "ready" once the temporary file holds some bytes, then waits.
#include "engine/files/output_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: output_file_child TARGET anonymous|named\n");
        return 2;
    }
    const auto temporary = std::strcmp(argv[2], "named") == 0
                               ? bypass::OutputFile::Temporary::Named
                               : bypass::OutputFile::Temporary::AnonymousWherePossible;
    bypass::OutputFile file("report file", temporary);
    const std::optional<bypass::FileProblem> problem = file.create(argv[1]);
    const std::string error = problem ? problem->message() : std::string();
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    file.write(std::string(200000, 'x')); // more than the buffer, so bytes reach the file
    std::printf("ready %s\n", file.isAnonymous() ? "anonymous" : "named");
    std::fflush(stdout);
    for (;;) {
        ::pause();
    }
}
