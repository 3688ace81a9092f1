/*
 * Checks which path helpFilePathFor gives for the help page, starting from the program's folder.
 * Each case builds a scratch prefix, puts the page in the data folder, beside the program, in both
 * or in neither, and compares the path returned. The data folder wins when both have the page and
 * is also the answer when neither does.
 */
#include "build_info.h"
#include "mainwindow/help_command.h"
#include "tests/scratch_folder.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>

namespace bypass {
namespace {

struct HelpPlaceCase {
    const char* what;
    bool inDataFolder;  // prefix/share/bypasscalc/kelvohelp.html
    bool besideProgram; // prefix/bin/kelvohelp.html, as in the build folder
    bool expectDataFolder;
};

class HelpPage : public ::testing::TestWithParam<HelpPlaceCase> {};

TEST_P(HelpPage, IsFoundFromTheProgramsFolderInAnyPrefix) {
    const HelpPlaceCase& c = GetParam();
    const std::filesystem::path prefix = makeScratchFolder("help_prefix") / "opt" / "calc";
    const std::filesystem::path bin = prefix / "bin";
    const std::filesystem::path data = bin / build::dataFolderFromPrograms;
    // Made first, because the path to the data folder runs through bin.
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(data);
    if (c.inDataFolder) {
        writeFile(data / "kelvohelp.html", "<html></html>");
    }
    if (c.besideProgram) {
        writeFile(bin / "kelvohelp.html", "<html></html>");
    }
    const QString found = helpFilePathFor(QString::fromStdString(bin.string()));
    // weakly_canonical resolves the steps from bin to the data folder and, unlike canonical,
    // accepts a missing file, as the Missing case needs.
    const std::filesystem::path expected =
        c.expectDataFolder ? std::filesystem::weakly_canonical(data / "kelvohelp.html")
                           : bin / "kelvohelp.html";
    EXPECT_EQ(found.toStdString(), expected.string());
    // Two levels above opt/calc is the scratch folder itself.
    std::filesystem::remove_all(prefix.parent_path().parent_path());
}

INSTANTIATE_TEST_SUITE_P(Help, HelpPage,
                         ::testing::Values(HelpPlaceCase{"Installed", true, false, true},
                                           HelpPlaceCase{"BuildFolder", false, true, false},
                                           HelpPlaceCase{"InstalledFirst", true, true, true},
                                           // Missing from both: where the installed page belongs,
                                           // so the message names that.
                                           HelpPlaceCase{"Missing", false, false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace bypass
