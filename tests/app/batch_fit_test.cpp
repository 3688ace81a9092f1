/*
 * Tests the --fit mode in two halves. The option tests pass a table of options through
 * BatchCommandLine and check the resulting action, the error text or the filled FitRequest. The
 * file tests skip the command line: they fill a FitRequest by hand, call runFit and check its exit
 * status, output and error text. Their input is computed from chosen C, L and R values, so the
 * numbers a good fit must print are known beforehand.
 */
#include "app/batch_fit.h"
#include "app/batch_options.h"
#include "tests/app/command_line.h"

#include "engine/files/list_file.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>

namespace bypass {
namespace {

struct FitOptionCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> files;
    testing_support::OptionTable options;
    const char* usageError; // a part of it
};

class FitOptions : public testing::TestWithParam<FitOptionCase> {};

// --fit and its files first, then the other options of the table.
BatchParse parseFit(BatchCommandLine& commandLine, const std::vector<std::string>& files,
                    const testing_support::OptionTable& options) {
    std::vector<std::string> leading;
    // --fit leads when there are files or when the table names it. So NoFile yields a bare --fit,
    // while CountWithoutFit yields no --fit at all.
    if (!files.empty() || options.count("--fit") != 0) {
        leading.push_back("--fit");
        leading.insert(leading.end(), files.begin(), files.end());
    }
    return testing_support::parseTable(commandLine, leading, options);
}

TEST_P(FitOptions, AreRefusedWithTheReason) {
    const FitOptionCase& c = GetParam();
    BatchCommandLine commandLine;
    const BatchParse parse = parseFit(commandLine, c.files, c.options);
    EXPECT_EQ(parse.action, BatchAction::UsageError);
    // A substring match, so a row needs to quote only the part of the message that tells its error
    // from the others.
    EXPECT_NE(parse.usageError.find(c.usageError), std::string::npos) << parse.usageError;
}

const std::vector<std::string> oneFile{"part.s2p"};
const std::pair<const std::string, std::string> fit{"--fit", ""};

// The rows cover options given without --fit, options that clash with it, then bad counts, bands
// and methods. An empty value and an unreadable one have separate messages, as CountEmpty and
// CountNotANumber show. The band is held to two lower limits: -1 is refused as negative, while 0
// passes that check and is refused because a fit needs 0 < F1.
INSTANTIATE_TEST_SUITE_P(
    Table, FitOptions,
    testing::Values(
        FitOptionCase{"NoFile", {}, {fit}, "--fit needs at least one Touchstone file or SPICE model"},
        FitOptionCase{"CountWithoutFit", {}, {{"--count", "2"}}, "--count goes with --fit"},
        FitOptionCase{"SeriesThroughWithoutFit",
                      {},
                      {{"--series-through", ""}},
                      "--series-through goes with --fit"},
        FitOptionCase{
            "WithARun", oneFile, {fit, {"--output", "r.txt"}}, "cannot be combined with --output"},
        FitOptionCase{
            "WithAnExport", oneFile, {fit, {"--csv", "z.csv"}}, "cannot be combined with --csv"},
        FitOptionCase{"CountNotANumber",
                      oneFile,
                      {fit, {"--count", "two"}},
                      "--count: The count \"two\" is not a number"},
        FitOptionCase{
            "CountEmpty", oneFile, {fit, {"--count", ""}}, "--count: The count is missing"},
        FitOptionCase{"CountNegative",
                      oneFile,
                      {fit, {"--count", "-1"}},
                      "The count must be 0 or more, not -1"},
        FitOptionCase{"CountFraction",
                      oneFile,
                      {fit, {"--count", "1.5"}},
                      "The count must be a whole number of capacitors, not 1.5"},
        FitOptionCase{"CountTooLarge",
                      oneFile,
                      {fit, {"--count", "2e6"}},
                      "The count must be at most 1000000, not 2e+06"},
        FitOptionCase{"BandOneValue",
                      oneFile,
                      {fit, {"--fit-band", "1e6"}},
                      "--fit-band: The fit band is given as F1,F2"},
        FitOptionCase{"BandThreeValues",
                      oneFile,
                      {fit, {"--fit-band", "1,2,3"}},
                      "The fit band is given as F1,F2"},
        FitOptionCase{"BandNotANumber",
                      oneFile,
                      {fit, {"--fit-band", "1MHz,1e9"}},
                      "The fit band's low frequency \"1MHz\" is not a number"},
        FitOptionCase{"BandHighMissing",
                      oneFile,
                      {fit, {"--fit-band", "1e6,"}},
                      "The fit band's high frequency is missing"},
        FitOptionCase{"BandNegative",
                      oneFile,
                      {fit, {"--fit-band", "-1,1e9"}},
                      "must be 0 Hz or more, not -1"},
        FitOptionCase{"BandReversed",
                      oneFile,
                      {fit, {"--fit-band", "1e9,1e6"}},
                      "high frequency must be above its low frequency, not 1e+09 to "
                      "1e+06 Hz"},
        FitOptionCase{"BandEmpty",
                      oneFile,
                      {fit, {"--fit-band", "1e6,1e6"}},
                      "must be above its low frequency"},
        FitOptionCase{"BandFromZero",
                      oneFile,
                      {fit, {"--fit-band", "0,1e9"}},
                      "--fit-band needs 0 < F1 < F2"},
        FitOptionCase{"MethodUnknown",
                      oneFile,
                      {fit, {"--fit-method", "chebyshev"}},
                      "--fit-method: The fit method is minimax or least-squares, not "
                      "\"chebyshev\""},
        FitOptionCase{
            "MethodWithoutFit", {}, {{"--fit-method", "minimax"}}, "--fit-method goes with --fit"}),
    [](const testing::TestParamInfo<FitOptionCase>& info) { return info.param.name; });

// The table's cases register under Table/FitOptions, so this plain TEST can use the same suite
// name without mixing fixtures.
TEST(FitOptions, AreReadForEveryFile) {
    BatchCommandLine commandLine;
    const BatchParse parse = parseFit(commandLine, {"a.s2p", "b.s1p"},
                                      {fit,
                                       {"--count", "4"},
                                       {"--fit-band", "1e5, 1e9"},
                                       {"--series-through", ""},
                                       {"--fit-method", "least-squares"},
                                       {"--append", "list.txt"}});
    // Stops here when the parse fails, printing the reason instead of a string of follow-on
    // mismatches.
    ASSERT_EQ(parse.usageError, "");
    EXPECT_EQ(parse.action, BatchAction::Fit);
    const FitRequest& request = commandLine.options().fit;
    EXPECT_EQ(request.files, (std::vector<std::string>{"a.s2p", "b.s1p"}));
    EXPECT_EQ(request.part.count, 4);
    ASSERT_TRUE(request.part.band);
    // The space after the comma in "1e5, 1e9" must not disturb the second value. Both frequencies
    // are whole numbers a double holds exactly, so they can be compared without a tolerance.
    EXPECT_EQ(request.part.band->lowHz, 1e5);
    EXPECT_EQ(request.part.band->highHz, 1e9);
    EXPECT_EQ(request.part.connection, TwoPortConnection::SeriesThrough);
    EXPECT_EQ(request.appendList, "list.txt");
    EXPECT_EQ(request.part.method, FitMethod::LeastSquares);

    // A fresh command line, so nothing set by the first parse can pass for a default. With --fit
    // alone the count is 1, there is no band, the connection is shunt-through and no list is
    // appended to.
    BatchCommandLine plainLine;
    const BatchParse plain = parseFit(plainLine, {"a.s2p"}, {fit});
    ASSERT_EQ(plain.usageError, "");
    const FitRequest& plainRequest = plainLine.options().fit;
    EXPECT_EQ(plainRequest.part.count, 1);
    EXPECT_FALSE(plainRequest.part.band);
    EXPECT_EQ(plainRequest.part.connection, TwoPortConnection::ShuntThrough);
    EXPECT_EQ(plainRequest.appendList, "");
}

// A one-port impedance file of capacitors in parallel, each a series R-L-C
// {C, L, R}, from 100 kHz to 1 GHz.
std::string impedanceFile(const std::vector<std::array<double, 3>>& parts) {
    // In this Touchstone option line, Z RI means impedance as real and imaginary parts, and R 1
    // makes the reference 1 ohm, so the numbers are plain ohms.
    std::string text = "! made up for a test\n# HZ Z RI R 1\n";
    // 81 points at 20 to the decade: i = 0 gives 100 kHz, i = 20 gives 1 MHz and i = 80 gives 1
    // GHz.
    for (int i = 0; i <= 80; ++i) {
        const double f = 1e5 * std::pow(10.0, i / 20.0);
        const double w = 2 * pi * f;
        std::complex<double> admittance;
        for (const auto& [c, l, r] : parts) {
            // Parallel parts add as admittances, and the sum is inverted once at the end. For 100
            // nF and 1 nH at 1 MHz the reactance is 0.0063 - 1.5915, about -1.585 ohm.
            admittance += 1.0 / std::complex<double>(r, w * l - 1 / (w * c));
        }
        const std::complex<double> z = 1.0 / admittance;
        char line[128];
        // 17 significant digits carry a double through text unchanged, so rounding in the file
        // cannot shift the fitted values.
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", f, z.real(), z.imag());
        text += line;
    }
    return text;
}

// Gives each test its own scratch folder and removes it afterwards with everything in it. The path
// write returns serves both as the request's file name and as the text expected in messages.
class FitFiles : public testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder("batch_fit"); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string write(const std::string& name, const std::string& text) {
        writeFile(folder / name, text);
        return (folder / name).string();
    }
    std::filesystem::path folder;
};

TEST_F(FitFiles, PrintOneLinePerFileAndTheirSummaries) {
    FitRequest request;
    request.files = {write("C1.s1p", impedanceFile({{1e-7, 1e-9, 0.01}})),
                     write("C2.s1p", impedanceFile({{2.2e-8, 5e-10, 0.02}}))};
    request.part.count = 2;
    const FitOutcome outcome = runFit(request);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.err;
    // Each line is count, C in uF, ESL in nH, ESR in ohm and the file's name without its
    // extension: 1e-7 F prints as 0.1 and 1e-9 H as 1. The count of 2 is copied to both lines and
    // does not scale the values.
    EXPECT_EQ(outcome.out, "2, 0.1, 1, 0.01, C1\n2, 0.022, 0.5, 0.02, C2\n");
    // rfind with position 0 can match only at the start, so this checks that the first file's
    // summary opens the error text.
    EXPECT_EQ(outcome.err.rfind(request.files[0] + ": C = 0.1 uF, ESL = 1 nH, ESR = 0.01 ohm", 0),
              0u)
        << outcome.err;
    EXPECT_NE(outcome.err.find(request.files[1] + ": C = 0.022 uF"), std::string::npos);
    EXPECT_EQ(outcome.err.find("warning:"), std::string::npos);
}

TEST_F(FitFiles, WarnWhereOneRlcDoesNotDescribeThePart) {
    // Two capacitors in parallel: an anti-resonance no single R-L-C has.
    FitRequest request;
    // Alone, the parts resonate near 3.6 MHz and 356 MHz. Between them, near 107 MHz, the
    // inductance of the first rings against the capacitance of the second, well inside the range
    // the file covers.
    request.files = {write("pair.s1p", impedanceFile({{1e-6, 2e-9, 0.005}, {1e-9, 2e-10, 0.05}}))};
    const FitOutcome outcome = runFit(request);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.err;
    // The leading newline requires the warning to start a line of its own after other text.
    EXPECT_NE(outcome.err.find("\nwarning: "), std::string::npos) << outcome.err;
    // Only the last seven characters, the name and line end, are checked, because no exact R-L-C
    // values are known for this pair.
    EXPECT_EQ(outcome.out.substr(outcome.out.size() - 7), ", pair\n");
}

TEST_F(FitFiles, AppendAfterTheLastEntryKeepingTheLineEnds) {
    // The list uses CRLF and ends with a blank line. The new entry must go between the last entry
    // and that blank line and take the CRLF ending, while the same line on standard output ends in
    // a plain newline.
    const std::string list =
        write("bank.txt", "Bank for U3\r\nstartdata\r\n2, 0.1, 0.5, 0.02\r\n\r\n");
    FitRequest request;
    request.files = {write("C1.s1p", impedanceFile({{1e-7, 1e-9, 0.01}}))};
    request.part.count = 3;
    request.appendList = list;
    const FitOutcome outcome = runFit(request);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "3, 0.1, 1, 0.01, C1\n");
    EXPECT_EQ(readFile(list),
              "Bank for U3\r\nstartdata\r\n2, 0.1, 0.5, 0.02\r\n3, 0.1, 1, 0.01, C1\r\n\r\n");
    // The folder holds just the list and the impedance file, so a temporary left behind would make
    // the count 3.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              2)
        << "no temporary left";
}

TEST_F(FitFiles, AFileThatDoesNotReadChangesNothing) {
    const std::string listText = "startdata\n2, 0.1, 0.5, 0.02\n";
    const std::string list = write("bank.txt", listText);
    FitRequest request;
    const std::string good = write("C1.s1p", impedanceFile({{1e-7, 1e-9, 0.01}}));
    const std::string bad = write("bad.s1p", "# HZ Z RI R 1\n1e6 0.1 -3\n2e6 0.1\n");
    // The good file comes first, so its fit could already be done when the second fails. The empty
    // output and unchanged list show that nothing is released until every file has been read.
    request.files = {good, bad};
    request.appendList = list;
    const FitOutcome outcome = runFit(request);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind("Error in Touchstone file \"" + bad + "\", line 3: ", 0), 0u)
        << outcome.err;
    EXPECT_EQ(readFile(list), listText);
}

TEST_F(FitFiles, RefuseAListThatIsNotOne) {
    const std::string part = write("C1.s1p", impedanceFile({{1e-7, 1e-9, 0.01}}));
    FitRequest request;
    request.files = {part};

    // A list that does not exist is an error, and the failed run must not create it.
    request.appendList = (folder / "absent.txt").string();
    FitOutcome outcome = runFit(request);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.err.find("No such file or directory"), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(request.appendList));

    // A file without a startdata line is no capacitor list; its text must stay as it was.
    const std::string notes = "just notes\n";
    request.appendList = write("notes.txt", notes);
    outcome = runFit(request);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.err.find("no 'startdata' line"), std::string::npos) << outcome.err;
    EXPECT_EQ(readFile(request.appendList), notes);

    std::filesystem::create_directory(folder / "sub");
    request.appendList = (folder / "sub").string();
    outcome = runFit(request);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.err.find("it is a directory"), std::string::npos) << outcome.err;

    // A relative link target is resolved from the link's own folder, so link.txt leads to the
    // impedance file being fitted. Comparing path strings would not catch this, and appending
    // would alter the input.
    std::filesystem::create_symlink("C1.s1p", folder / "link.txt");
    request.appendList = (folder / "link.txt").string();
    outcome = runFit(request);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.err.find("name the same file"), std::string::npos) << outcome.err;
    // impedanceFile gives the same text for the same parts, so a fresh call serves as the
    // untouched original.
    EXPECT_EQ(readFile(part), impedanceFile({{1e-7, 1e-9, 0.01}}));
}

} // namespace
} // namespace bypass
