// bypasscalc-batch --step-load: what it prints and writes, and every bad
// input refused before anything is written.
#include "tests/app/batch_process.h"
#include "tests/app/run_fixture.h"

#include "engine/files/net_file.h"
#include "engine/net/power_net.h"
#include "engine/transient/step_response.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace bypass {
namespace {

// The net most tests here run with. Its two series resistances and the spreading inductance give
// droops that can be worked out by hand: the final droop comes from 0.002 + 1e-4 ohm and the first
// jump from 5e-11 H.
const char* const boardNet = "[vrm]\nresistance_ohm = 0.002\ninductance_h = 3e-9\n"
                             "[plane]\ncapacitance_f = 4e-9\nloss_tangent = 0.02\n"
                             "[spreading]\ninductance_h = 5e-11\nresistance_ohm = 1e-4\n";

// Each test gets a capacitor list and a net file in the fixture's folder and starts the batch
// program there. The helpers stack: listRun names the list and the report, and withNet adds the
// net, so a test that needs another net, or none, can start from listRun.
class TransientBatch : public RunFixture {
  protected:
    BatchRun run(const std::string& arguments) const { return runBatch(arguments, folder); }
    void SetUp() override {
        RunFixture::SetUp();
        write("caps.txt", "startdata\n2, 10, 0.8, 0.005, bulk\n6, 0.1, 0.4, 0.02, small\n");
        write("board.toml", boardNet);
    }
    std::string listRun() const {
        return "--list " + path("caps.txt") + " --output " + path("run.txt");
    }
    std::string withNet() const { return listRun() + " --net " + path("board.toml"); }
};

// The CSV's rows as (time, value).
std::vector<std::pair<double, double>> csvRows(const std::string& text, std::string& header) {
    std::vector<std::pair<double, double>> rows;
    std::istringstream lines(text);
    std::string line;
    // getline splits at LF alone, so the header keeps the CR of its CR LF ending and callers
    // compare it with a trailing \r.
    std::getline(lines, line);
    header = line;
    while (std::getline(lines, line)) {
        const size_t comma = line.find(',');
        // stod stops at the first character that is no part of a number, so the CR at the end of a
        // row does no harm.
        rows.emplace_back(std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1)));
    }
    return rows;
}

TEST_F(TransientBatch, PrintsThePeakAndTheWorstCaseAndWritesTheirFiles) {
    const BatchRun result =
        run(withNet() + " --step-load 5,1e-9 --worst-case --transient " + path("droop.csv") +
            " --worst-waveform " + path("worst.csv") + " --json " + path("run.json"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The last two lines, exactly: "peak droop: V V at T s", "worst-case droop: V V".
    std::vector<std::string> printed;
    std::istringstream outLines(result.out);
    for (std::string line; std::getline(outLines, line);) {
        printed.push_back(line);
    }
    ASSERT_GE(printed.size(), 2u) << result.out;
    std::string peakText, atText, worstText, unit1, unit2, unit3;
    {
        std::istringstream peakLine(printed[printed.size() - 2]);
        std::string peak, droop, at;
        peakLine >> peak >> droop >> peakText >> unit1 >> at >> atText >> unit2;
        EXPECT_EQ(peak + " " + droop + " " + unit1 + " " + at + " " + unit2, "peak droop: V at s");
        std::istringstream worstLine(printed.back());
        std::string worstWord, droopWord;
        worstLine >> worstWord >> droopWord >> worstText >> unit3;
        EXPECT_EQ(worstWord + " " + droopWord + " " + unit3, "worst-case droop: V");
        // Splitting at blanks accepts any spacing, so the line is put together again from its
        // words to check every blank.
        EXPECT_EQ(printed[printed.size() - 2],
                  "peak droop: " + peakText + " V at " + atText + " s");
        EXPECT_EQ(printed.back(), "worst-case droop: " + worstText + " V");
    }
    EXPECT_NE(result.err.find(planeLossNote), std::string::npos) << result.err;

    // The numbers are the engine's for the same net, with 10 significant digits.
    const NetFileRead net = readNetFile(path("board.toml"));
    ASSERT_TRUE(net.error.empty()) << net.error;
    const auto json = nlohmann::json::parse(read(path("run.json")));
    const auto& transient = json["transient"];
    EXPECT_EQ(transient["step_amps"], 5.0);
    EXPECT_EQ(transient["rise_s"], 1e-9);
    // Once the transient is over the capacitors carry no current and a steady current drops
    // nothing across an inductance, so only the resistances are left: 5 * 0.0021 = 0.0105 V.
    EXPECT_DOUBLE_EQ(transient["final_droop_v"].get<double>(), 5 * (0.002 + 1e-4));
    // The printed text is checked against the JSON numbers brought to the same 10 significant
    // digits, so the JSON must hold at least that many.
    auto tenDigits = [](double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.10g", value);
        return std::string(text);
    };
    EXPECT_EQ(peakText, tenDigits(transient["peak_droop_v"].get<double>()));
    EXPECT_EQ(atText, tenDigits(transient["peak_time_s"].get<double>()));
    EXPECT_EQ(worstText, tenDigits(transient["worst_case_droop_v"].get<double>()));
    EXPECT_GE(transient["worst_case_droop_v"].get<double>(),
              transient["peak_droop_v"].get<double>());

    // The droop's CSV: from 0 with the jump at 0 as two rows, the peak among the rows.
    std::string header;
    const auto droop = csvRows(read(path("droop.csv")), header);
    EXPECT_EQ(header, "time_s,droop_v\r");
    ASSERT_GE(droop.size(), 100u);
    EXPECT_EQ(droop[0], std::make_pair(0.0, 0.0));
    EXPECT_EQ(droop[1].first, 0.0);
    // During the rise the current grows by 5 A in 1e-9 s, which is 5e9 A/s; across the spreading
    // inductance of 5e-11 H that gives 0.25 V at once.
    EXPECT_NEAR(droop[1].second, 5e-11 * 5 / 1e-9, 1e-12);
    double highest = 0, when = 0;
    // Starts at 1 because each row is compared with the one before. Equal times are allowed, as
    // the first two rows are both at 0.
    for (size_t i = 1; i < droop.size(); ++i) {
        EXPECT_GE(droop[i].first, droop[i - 1].first);
        // The strict comparison keeps the earliest of equal maxima, and its time is the one
        // expected in the JSON.
        if (droop[i].second > highest) {
            highest = droop[i].second;
            when = droop[i].first;
        }
    }
    // No tolerance here: the CSV and the JSON must both read back as the same double.
    EXPECT_EQ(highest, transient["peak_droop_v"].get<double>());
    EXPECT_EQ(when, transient["peak_time_s"].get<double>());

    const auto worst = csvRows(read(path("worst.csv")), header);
    EXPECT_EQ(header, "time_s,load_a\r");
    ASSERT_GE(worst.size(), 2u);
    for (const auto& [t, amps] : worst) {
        EXPECT_GE(amps, 0);
        EXPECT_LE(amps, 5 * (1 + 1e-12));
    }
}

TEST_F(TransientBatch, WithoutWorstCaseOnlyThePeakIsPrintedAndTheReportStaysAsItIs) {
    // The plain report is read before the second run writes over it. Both runs use one file name,
    // since a list run's report names itself.
    ASSERT_EQ(run(withNet()).exitCode, 0);
    const std::string plain = read(path("run.txt"));
    const BatchRun result = run(withNet() + " --step-load 3");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\npeak droop: "), std::string::npos);
    EXPECT_EQ(result.out.find("worst-case"), std::string::npos);
    const std::string withStep = read(path("run.txt"));
    ASSERT_EQ(lines(withStep).size(), lines(plain).size());
    EXPECT_EQ(reportLinesWithoutStamps(withStep), reportLinesWithoutStamps(plain));
}

// A net with no step response the engine can give (a regulator without
// resistance around a capacitor of 1e-13 ohm: a resonance with next to no
// loss) refuses the run before its report is opened: no report where there
// was none, an earlier one as it was, no CSV and no turning point printed.
TEST_F(TransientBatch, ANetWithoutAStepResponseRefusesBeforeAnythingIsWritten) {
    write("lossless.txt", "startdata\n1, 10, 0.8, 1e-13, bulk\n");
    write("lossless.toml", "[vrm]\nresistance_ohm = 0\ninductance_h = 3e-9\n");
    const std::string arguments = "--list " + path("lossless.txt") + " --output " +
                                  path("run.txt") + " --net " + path("lossless.toml") +
                                  " --step-load 5 --transient " + path("droop.csv") + " --json " +
                                  path("run.json");
    // The order counts: the first pass needs a folder without run.txt, and the second puts one
    // there. A report left by the first pass fails at the exists check.
    for (const bool earlierReport : {false, true}) {
        SCOPED_TRACE(earlierReport ? "over an earlier report" : "no report yet");
        if (earlierReport) {
            write("run.txt", "earlier report\n");
        }
        const BatchRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 1) << result.out;
        EXPECT_NE(result.err, "");
        EXPECT_EQ(result.out, "") << "not even the turning points";
        EXPECT_EQ(std::filesystem::exists(path("run.txt")), earlierReport);
        if (earlierReport) {
            EXPECT_EQ(read(path("run.txt")), "earlier report\n");
        }
        EXPECT_FALSE(std::filesystem::exists(path("droop.csv")));
        EXPECT_FALSE(std::filesystem::exists(path("run.json")));
    }
}

struct BadTransient {
    const char* name;
    const char* arguments; // after the list run; {net} is the net file
    // 2 when the options are wrong by themselves, 1 when they read well but the net cannot give
    // the step response.
    int exitCode;
    const char* message;
};

// TransientBatch is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class TransientBatchRefusals : public TransientBatch,
                               public testing::WithParamInterface<BadTransient> {};

TEST_P(TransientBatchRefusals, RefuseBeforeAnythingIsWritten) {
    write("novrm.toml", "[plane]\ncapacitance_f = 4e-9\n");
    std::string arguments = GetParam().arguments;
    // The rows are fixed text while the folder is known only at run time, so the placeholders are
    // filled in here. In "--net {net} --step-load 0" {net} becomes the path of board.toml, and
    // {novrm} is not found and changes nothing.
    for (const auto& [key, file] : {std::pair{"{net}", "board.toml"}, {"{novrm}", "novrm.toml"}}) {
        if (const size_t at = arguments.find(key); at != std::string::npos) {
            arguments.replace(at, std::string(key).size(), path(file));
        }
    }
    // --transient goes with each row, so each run has a CSV it could leave behind. It is also what
    // the row csv_without_step is refused for.
    const BatchRun result = run(listRun() + " " + arguments + " --transient " + path("droop.csv"));
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(std::filesystem::exists(path("run.txt")));
    EXPECT_FALSE(std::filesystem::exists(path("droop.csv")));
}

// inf is refused as not a number and 1e999 as out of range, with different messages. The ideal
// step is refused with exit code 1 because board.toml has a spreading inductance: a rise time of 0
// would make its voltage, inductance times current slope, unbounded. The last two rows match only
// the end of the message, as --transient lacks its --step-load too, so they do not depend on which
// option is named.
INSTANTIATE_TEST_SUITE_P(
    BadInput, TransientBatchRefusals,
    testing::Values(
        BadTransient{"no_net", "--step-load 5", 1, noVrmRefusal},
        BadTransient{"no_vrm", "--net {novrm} --step-load 5", 1, noVrmRefusal},
        BadTransient{"zero_current", "--net {net} --step-load 0", 2,
                     "--step-load: the step current must be above 0 A, not 0"},
        BadTransient{"negative_current", "--net {net} --step-load -2,1e-9", 2,
                     "--step-load: the step current must be above 0 A, not -2"},
        BadTransient{"infinite_current", "--net {net} --step-load inf", 2,
                     "--step-load: the step current \"inf\" is not a number"},
        BadTransient{"huge_current", "--net {net} --step-load 1e999", 2,
                     "--step-load: the step current \"1e999\" is out of range"},
        BadTransient{"negative_rise", "--net {net} --step-load 5,-1e-9", 2,
                     "--step-load: the rise time must be 0 s or more, not -1e-09"},
        BadTransient{"three_numbers", "--net {net} --step-load 5,1e-9,2", 2,
                     "--step-load takes AMPS or AMPS,RISE_S"},
        BadTransient{"zero_span", "--net {net} --step-load 5 --transient-span 0", 2,
                     "--transient-span: the time span must be above 0 s, not 0"},
        BadTransient{"ideal_step_with_spreading_inductance", "--net {net} --step-load 5,0", 1,
                     "an ideal step (rise time 0) needs an impedance that stays bounded"},
        BadTransient{"csv_without_step", "--net {net}", 2, "--transient goes with --step-load"},
        BadTransient{"worst_case_without_step", "--net {net} --worst-case", 2,
                     "goes with --step-load"},
        BadTransient{"span_without_step", "--net {net} --transient-span 1e-6", 2,
                     "goes with --step-load"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bypass
