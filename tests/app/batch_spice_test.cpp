// bypasscalc-batch and SPICE both ways: --spice writes a deck that ngspice
// runs as it is, giving the impedance of the program's own Touchstone export
// at every point, with and without a power net; --fit takes makers' SPICE models as it takes
// Touchstone files; and what either refuses leaves every file as it was.
#include "engine/files/touchstone.h"

#include "tests/app/batch_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace bypass {
namespace {

// A fixed path, not a search of PATH. Only the tests that run a deck need it; the others in this
// file work without ngspice.
constexpr const char* ngspice = "/usr/bin/ngspice";

class BatchSpice : public BatchFolderTest {
  protected:
    BatchSpice() : BatchFolderTest("batch_spice") {}
};

// The columns are count, capacitance in uF, inductance in nH and resistance in ohm, then free
// text. The heading line, the CR LF line ends and the uneven spacing are part of the input on
// purpose of being read as they stand.
const std::string listText = "Decoupling for U7\r\nstartdata\r\n4, 0.1, 1.5, 0.05,0603, "
                             "X7R\r\n2.5, 10, 2.5, 0.01\r\n1,0.001,0.8,0.2,NP0 0402\r\n";

// The number of decades has to agree with the range in the arguments, because the expected number
// of points is computed from it: --start 5 --end 10 makes 5. Rows without a range rely on a
// default of 3 decades.
struct Case {
    const char* name;
    const char* arguments; // the bank and its range
    int decades;
    int pointsPerDecade;
};

// BatchFolderTest is a GoogleTest Test already, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DeckThroughNgspice : public BatchSpice, public testing::WithParamInterface<Case> {};

TEST_P(DeckThroughNgspice, GivesTheTouchstoneExportsImpedanceAtEveryPoint) {
    if (::access(ngspice, X_OK) != 0) {
        GTEST_SKIP() << "ngspice is not installed";
    }
    const Case& c = GetParam();
    write("caps.txt", listText);
    // Both exports come from one run with the same bank, range and density, so their impedances
    // can be compared point by point. The DIR inside the row's arguments is replaced along with
    // the rest.
    const BatchRun batch =
        run(std::string("--output DIR/report.txt ") + c.arguments +
            " --touchstone DIR/z.s1p --spice DIR/board.cir --points-per-decade " +
            std::to_string(c.pointsPerDecade));
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    const TouchstoneRead exported = readTouchstoneFile(path("z.s1p"));
    ASSERT_FALSE(exported.problem.has_value()) << exported.problem->message();

    // Run from another folder, as people do: the data lands beside the deck.
    const std::string command = std::string(ngspice) + " -b '" + path("board.cir") + "' > '" +
                                path("ngspice.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(path("ngspice.log"));
    // The deck names its data file after itself: board.cir gives board.z.txt.
    std::istringstream data(readFile(path("board.z.txt")));
    std::string header;
    // The heading has to be taken off first, or reading the first number would fail and the loop
    // would see no points.
    std::getline(data, header);
    EXPECT_NE(header.find("frequency"), std::string::npos);
    size_t points = 0;
    size_t at = 0; // the export also holds the turning points: walk past them
    // Each line holds the frequency and the real and imaginary parts. Reading stops at the end or
    // at the first text that is no number; the count after the loop shows whether it stopped
    // early.
    for (double hertz = 0, re = 0, im = 0; data >> hertz >> re >> im; ++points) {
        // The margin keeps a frequency that differs only by rounding from being walked past: at 1
        // MHz it is 0.001 Hz. The position is never set back, so both files must be in rising
        // order.
        while (at < exported.data.pointCount() &&
               exported.data.frequencies[at] < hertz * (1 - 1e-9)) {
            ++at;
        }
        ASSERT_LT(at, exported.data.pointCount()) << hertz;
        ASSERT_NEAR(exported.data.frequencies[at], hertz, hertz * 1e-9);
        const std::complex<double> program = exported.data.values[at];
        // The error is the distance between the complex values, so a wrong phase fails as well as
        // a wrong magnitude. For 0.01 ohm the limit is 1e-8 ohm.
        EXPECT_LE(std::abs(std::complex<double>(re, im) - program), 1e-6 * std::abs(program))
            << "at " << hertz << " Hz";
    }
    // Both ends of the range are points, hence the one more: 3 decades of 200 points make 601.
    EXPECT_EQ(points, static_cast<size_t>(c.decades * c.pointsPerDecade + 1));
}

// EXAMPLES_FOLDER is a string literal that is joined to its neighbours when compiled, so the
// arguments stay one constant text.
INSTANTIATE_TEST_SUITE_P(
    Table, DeckThroughNgspice,
    testing::Values(
        Case{"ListBank", "--list DIR/caps.txt", 3, 200},
        Case{"ListBankWide", "--list DIR/caps.txt --start 5 --end 10", 5, 50},
        Case{"InternalBank", "--values 20 --caps 3 --resistance 0.03", 3, 100},
        Case{"ListBankInItsNet", "--list DIR/caps.txt --net " EXAMPLES_FOLDER "/board-net.toml", 3,
             200},
        Case{"InternalBankInTheNetWide",
             "--values 12 --caps 2 --resistance 0.02 --start 5 --end 10 --net " EXAMPLES_FOLDER
             "/board-net.toml",
             5, 40}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(BatchSpice, TheDeckIsWrittenOnlyForACompletedRunAndNeverOverAnotherFile) {
    write("caps.txt", listText);
    // Over the list file, or over another output: refused before the run.
    BatchRun batch = run("--output DIR/report.txt --list DIR/caps.txt --spice DIR/caps.txt");
    // Exit status 1 means that the run was refused; 2, further down, means that the command line
    // itself was not usable.
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_NE(batch.err.find("name the same file"), std::string::npos) << batch.err;
    EXPECT_EQ(readFile(path("caps.txt")), listText);
    batch = run("--output DIR/report.txt --list DIR/caps.txt --csv DIR/z.csv --spice DIR/z.csv");
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(path("z.csv")));
    // A folder of that name.
    std::filesystem::create_directory(path("deck.cir"));
    batch = run("--output DIR/report.txt --list DIR/caps.txt --spice DIR/deck.cir");
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_NE(batch.err.find("Cannot create SPICE deck"), std::string::npos) << batch.err;
    EXPECT_FALSE(std::filesystem::exists(path("report.txt")));
    // A name ngspice's wrdata cannot take.
    batch = run("--output DIR/report.txt --list DIR/caps.txt --spice \"DIR/it's.cir\"");
    // The double quotes carry the apostrophe through the shell, so it is the program that refuses
    // the name.
    EXPECT_EQ(batch.exitCode, 2);
    EXPECT_NE(batch.err.find("which ngspice's wrdata command cannot take"), std::string::npos)
        << batch.err;
    // A run that is refused writes no deck.
    write("bad.txt", "startdata\n4, 0.1\n");
    batch = run("--output DIR/report.txt --list DIR/bad.txt --spice DIR/board.cir");
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(path("board.cir")));
    // --subckt and --points-per-decade alone.
    batch = run("--output DIR/report.txt --list DIR/caps.txt --subckt X");
    EXPECT_EQ(batch.exitCode, 2);
    EXPECT_NE(batch.err.find("--subckt goes with --fit"), std::string::npos) << batch.err;
}

// GRM31_10U calls core before core is defined, and core is no top subcircuit because another one
// calls it. Three definitions therefore give two lines.
const std::string library =
    "* A maker's library\n"
    ".SUBCKT GRM155_100N 1 2\nC1 1 a 100n\nR1 a b 15m\nL1 b 2 0.4nH\n.ENDS\n"
    ".subckt GRM31_10U 1 2\nX1 1 2 core\n.ends\n"
    ".subckt core a b\nC1 a m 10u\nR1 m n 3m\nL1 n b 0.8n\n.ends\n";

TEST_F(BatchSpice, FitGivesALineForEachTopSubcircuitNamedAfterIt) {
    write("maker.lib", library);
    BatchRun batch = run("--fit DIR/maker.lib --count 2");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    // The model's 100n, 0.4nH and 15m come out as 0.1 uF, 0.4 nH and 0.015 ohm, behind the count
    // from --count.
    EXPECT_EQ(batch.out, "2, 0.1, 0.4, 0.015, GRM155_100N\n2, 10, 0.8, 0.003, GRM31_10U\n");
    // Seven decades, from 1e3 to 1e10 Hz, at 200 points each and one for the end make 1401.
    EXPECT_NE(batch.err.find("maker.lib: 1401 points from 1000 to 1e+10 Hz\n"), std::string::npos)
        << batch.err;
    EXPECT_NE(batch.err.find("maker.lib GRM31_10U: C = 10 uF"), std::string::npos) << batch.err;

    // The subcircuit is found whatever the case of its name, and the line keeps the library's
    // spelling. Four decades at 10 points each and the end make 41 points.
    batch = run("--fit DIR/maker.lib --subckt grm31_10u --points-per-decade 10 --fit-band 1e4,1e8");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(batch.out, "1, 10, 0.8, 0.003, GRM31_10U\n");
    EXPECT_NE(batch.err.find("41 points from 10000 to 1e+08 Hz"), std::string::npos) << batch.err;
}

TEST_F(BatchSpice, ABadModelIsRefusedWithItsLineAndTheListIsLeftAsItWas) {
    write("maker.lib", library);
    write("bad.sub", ".subckt c 1 2\nR1 1 a 1m\nD1 a 2 dmod\n.ends\n");
    const std::string list = "startdata\n1, 0.1, 1, 0.01\n";
    write("caps.txt", list);
    const BatchRun batch = run("--fit DIR/maker.lib DIR/bad.sub --append DIR/caps.txt");
    EXPECT_EQ(batch.exitCode, 1);
    // The good library comes first on the command line, yet none of its lines may be printed once
    // another file is refused.
    EXPECT_EQ(batch.out, "");
    EXPECT_NE(batch.err.find("bad.sub\", line 3: the element \"D1\" is a diode"), std::string::npos)
        << batch.err;
    EXPECT_EQ(readFile(path("caps.txt")), list);

    // The same library without the bad file is taken, which shows that bad.sub alone caused the
    // refusal. The new lines go behind the old ones.
    const BatchRun appended = run("--fit DIR/maker.lib --append DIR/caps.txt");
    ASSERT_EQ(appended.exitCode, 0) << appended.err;
    EXPECT_EQ(readFile(path("caps.txt")),
              list + "1, 0.1, 0.4, 0.015, GRM155_100N\n1, 10, 0.8, 0.003, GRM31_10U\n");
}

} // namespace
} // namespace bypass
