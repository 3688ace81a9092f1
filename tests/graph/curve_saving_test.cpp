// Save Curve never writes over a file its curve's run came from: the report,
// the list file and the net file, each named in the refusal and left as it was.
#include "graph/curve_saving.h"
#include "tests/graph/drawn_curves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include <unistd.h>

namespace bypass {
namespace {

using graph_test::curveOf;
using graph_test::oneCapacitor;

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RunFileCase {
    const char* name;
    const char* kind; // as the refusal names it
};

void PrintTo(const RunFileCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveCurveOverARunFile : public testing::TestWithParam<RunFileCase> {};

TEST_P(SaveCurveOverARunFile, IsRefusedNamingTheFileAndLeavesIt) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("curve_saving_test_" + std::to_string(::getpid()) + "_" + GetParam().name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string report = (folder / "run1.txt").string();
    const std::string list = (folder / "parts.txt").string();
    const std::string net = (folder / "board.toml").string();
    for (const std::string& file : {report, list, net}) {
        std::ofstream(file) << "kept\n";
    }
    DrawnCurve curve = curveOf({oneCapacitor}, 1, report);
    curve.run.inputs.listFileName = list;
    curve.run.net.fileName = net;

    const std::string target = (folder / GetParam().name).string();
    // A link to the run file is the run file: refused the same way.
    const std::string viaLink = (folder / "link.csv").string();
    std::filesystem::create_symlink(target, viaLink);
    for (const std::string& name : {target, viaLink}) {
        const std::string error = saveCurveFile(curve, name, "today");
        EXPECT_EQ(error, "Cannot save the curve as \"" + name + "\": it is the " + GetParam().kind +
                             " of the curve's run");
        EXPECT_EQ(contentsOf(target), "kept\n");
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveCurveOverARunFile,
                         testing::Values(RunFileCase{"run1.txt", "report file"},
                                         RunFileCase{"parts.txt", "capacitor list file"},
                                         RunFileCase{"board.toml", "net file"}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
} // namespace bypass
