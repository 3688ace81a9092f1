// Stand-ins for the desktop's file opener: a folder that becomes the whole
// search path for programs, holding an "xdg-open" script of the test's making
// (or none), so that the real opener code starts a real process.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include "tests/scratch_folder.h"

#include <filesystem>
#include <string>

namespace bypass {

// Makes folder the only place programs are looked for, until destroyed.
class ProgramSearchPath {
  public:
    explicit ProgramSearchPath(const std::filesystem::path& folder)
        : previous_(qgetenv("PATH")), hadPath_(qEnvironmentVariableIsSet("PATH")) {
        qputenv("PATH", QByteArray::fromStdString(folder.string()));
    }
    ~ProgramSearchPath() {
        if (hadPath_) {
            qputenv("PATH", previous_);
        } else {
            qunsetenv("PATH");
        }
    }
    ProgramSearchPath(const ProgramSearchPath&) = delete;
    ProgramSearchPath& operator=(const ProgramSearchPath&) = delete;

  private:
    QByteArray previous_;
    bool hadPath_;
};

// An executable "xdg-open" in folder running body as a shell script, with the
// system's tools reachable from it. "$1" is the file it is asked to open.
inline void writeFakeOpener(const std::filesystem::path& folder, const std::string& body,
                            const std::string& interpreter = "/bin/sh") {
    const std::filesystem::path script = folder / "xdg-open";
    writeFile(script, "#!" + interpreter + "\nPATH=/usr/bin:/bin\n" + body + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

} // namespace bypass
