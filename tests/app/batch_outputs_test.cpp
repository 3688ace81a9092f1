// The batch program's outputs beside the report, through the real program:
// the impedance files, the target compliance and its exit status, the
// analysis and JSON files, and list lines fitted from Touchstone files.
#include "tests/app/batch_process.h"
#include "tests/json_document.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace bypass {
namespace {

using testing_support::readJsonDocument;

// Runs the batch program on small lists in a test folder and checks its exit status, its two
// output streams and the files it leaves. In the arguments DIR stands for that folder, and path()
// gives the same place to the test. Small parsers written here read the report, Touchstone and CSV
// text back, so that the files can be compared with each other and with the closed formula of a
// series R-L-C. Tables of bad options and clashing names check that a refused run leaves the
// folder as it was. The last tests fit capacitor models to Touchstone data and feed the resulting
// line into a list run.
constexpr double testPi = 3.14159265358979;

class BatchOutputs : public BatchFolderTest {
  protected:
    BatchOutputs() : BatchFolderTest("batch_outputs") {}
};

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline stops at the line feed, so a CRLF file leaves a carriage return at the end of
        // each line. Taking it off lets the same comparisons serve both kinds of file. Blank lines
        // stay in the result as empty strings.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    // Extraction skips runs of spaces, so the column padding of the report does not matter.
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

// A Touchstone one-port impedance file read without the program's reader:
// comments skipped, the option line checked, one point per line.
struct ImpedanceSample {
    double hertz;
    std::complex<double> z;
};

std::vector<ImpedanceSample> readImpedanceTouchstone(const std::string& text) {
    std::vector<ImpedanceSample> samples;
    bool optionLine = false;
    for (const std::string& line : splitLines(text)) {
        if (line.empty() || line[0] == '!') {
            continue;
        }
        if (line[0] == '#') {
            // R 1 sets the reference to 1 ohm, so the real and imaginary parts in the file are
            // ohms and need no scaling. The checks in this function are EXPECT because ASSERT
            // returns without a value and cannot be used in a function that returns one.
            EXPECT_EQ(line, "# HZ Z RI R 1");
            optionLine = true;
            continue;
        }
        EXPECT_TRUE(optionLine) << "data before the option line";
        std::istringstream in(line);
        double f = 0, re = 0, im = 0;
        in >> f >> re >> im;
        EXPECT_FALSE(in.fail()) << line;
        // Reached even when the line did not parse, since the check above does not stop the
        // function. The sample count then still matches the number of data lines.
        samples.push_back({f, {re, im}});
    }
    return samples;
}

struct ReportRow {
    double frequencyMHz;
    // Kept as text so that the comparison covers the printed digits and not a value rounded twice.
    std::string magnitude; // as printed
    std::string kind;
};

std::vector<ReportRow> turningPointRows(const std::string& report) {
    std::vector<ReportRow> rows;
    bool inTable = false;
    for (const std::string& line : splitLines(report)) {
        if (line.rfind("Frequency (MHz)", 0) == 0) {
            inTable = true;
            continue;
        }
        const std::vector<std::string> fields = words(line);
        // After the heading, a row is any line of exactly four words, of which the first three are
        // used. The first must be a number, because stod throws on anything else.
        if (inTable && fields.size() == 4) {
            rows.push_back({std::stod(fields[0]), fields[1], fields[2]});
        }
    }
    return rows;
}

// |Z| as the report prints it, "#.0000000": seven decimals, no leading zero.
std::string reportMagnitude(double ohms) {
    char text[64];
    std::snprintf(text, sizeof text, "%.7f", ohms);
    std::string printed = text;
    // 0.05 becomes "0.0500000" and then ".0500000", while 1.5 stays "1.5000000".
    return printed.rfind("0.", 0) == 0 ? printed.substr(1) : printed;
}

// Each line gives count, uF, nH and ohm, then an optional name. The first name itself contains a
// comma and the second entry has none, so both forms of line are read. Three different parts give
// three minima with two maxima between them.
const std::string threeValueList = "Decoupling for U7\r\nstartdata\r\n4, 0.1, 1.5, 0.05,0603, "
                                   "X7R\r\n2, 10, 2.5, 0.01\r\n1,0.001,0.8,0.2,NP0 0402\r\n";

// Ties three outputs of one run together: each report row is looked up among the Touchstone
// points, and the CSV is then compared with the Touchstone file point by point.
TEST_F(BatchOutputs, TouchstoneOfAListBankGivesTheReportsMagnitudesAtItsTurningPoints) {
    write("caps.txt", threeValueList);
    const BatchRun batch =
        run("--output DIR/report.txt --list DIR/caps.txt --touchstone DIR/z.s1p --csv DIR/z.csv");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(batch.err, "");

    const std::string touchstone = readFile(path("z.s1p"));
    EXPECT_NE(touchstone.find("! Capacitor list file: " + path("caps.txt")), std::string::npos);
    EXPECT_NE(touchstone.find("! Decoupling for U7"), std::string::npos) << "the run's comments";
    const std::vector<ImpedanceSample> samples = readImpedanceTouchstone(touchstone);
    const std::vector<ReportRow> rows = turningPointRows(readFile(path("report.txt")));
    // Three minima and two maxima. This has to be fatal, since an empty table would let the loop
    // over the rows pass without checking anything.
    ASSERT_EQ(rows.size(), 5u);
    // 200 points per decade over three decades, and the turning points.
    EXPECT_EQ(samples.size(), 601u + rows.size());
    // Strictly rising frequencies also show that the added turning points are sorted in among the
    // grid points and that none repeats one.
    for (size_t i = 1; i < samples.size(); ++i) {
        ASSERT_LT(samples[i - 1].hertz, samples[i].hertz) << i;
    }
    for (const ReportRow& row : rows) {
        // The turning point is the extreme |Z| among the points that round to
        // the report's frequency ("#.#####" MHz).
        const ImpedanceSample* best = nullptr;
        for (const ImpedanceSample& sample : samples) {
            // Half a unit of the fifth decimal is 5 Hz, so a row printed as 5.03292 takes samples
            // from 5.032915 to 5.032925 MHz. The factor just above 1 keeps a sample on the very
            // edge from being lost to rounding in the subtraction.
            if (std::abs(sample.hertz / 1e6 - row.frequencyMHz) > 0.5e-5 * (1 + 1e-9)) {
                continue;
            }
            // A grid point may round to the same printed frequency as the turning point. Taking
            // the largest |Z| for a Max row and the smallest otherwise picks the turning point out
            // of them.
            const bool better =
                best == nullptr || (row.kind == "Max" ? std::abs(sample.z) > std::abs(best->z)
                                                      : std::abs(sample.z) < std::abs(best->z));
            if (better) {
                best = &sample;
            }
        }
        ASSERT_NE(best, nullptr) << row.frequencyMHz;
        EXPECT_EQ(reportMagnitude(std::abs(best->z)), row.magnitude) << row.frequencyMHz;
    }

    const std::vector<std::string> csv = splitLines(readFile(path("z.csv")));
    // One heading line and one line per sample. It is fatal because the loop below reads csv[i +
    // 1] for every sample.
    ASSERT_EQ(csv.size(), samples.size() + 1);
    EXPECT_EQ(csv[0], "frequency_Hz,Z_real_ohm,Z_imag_ohm,Z_magnitude_ohm,phase_deg");
    for (size_t i = 0; i < samples.size(); ++i) {
        double f = 0, re = 0, im = 0, magnitude = 0, phase = 0;
        ASSERT_EQ(std::sscanf(csv[i + 1].c_str(), "%lf,%lf,%lf,%lf,%lf", &f, &re, &im, &magnitude,
                              &phase),
                  5)
            << csv[i + 1];
        EXPECT_NEAR(f, samples[i].hertz, 1e-14 * f); // 15 digits in the CSV
        // Exact equality: both files must print the two parts with digits that read back as the
        // same double, unlike the frequency above, which is allowed its last digit.
        EXPECT_EQ(re, samples[i].z.real());
        EXPECT_EQ(im, samples[i].z.imag());
    }
}

// One capacitor, 0.1 uF with 10 nH and 0.01 ohm, from 1 to 100 MHz: |Z|
// falls from 1.53 ohm to 0.01 ohm at 5.03 MHz and rises to 6.27 ohm.
const std::string oneCapacitorList = "startdata\n1, 0.1, 10, 0.01\n";

std::complex<double> seriesRlc(double hertz) {
    const double w = hertz * (2 * testPi);
    // The reactance is wL - 1/(wC) with L = 1e-8 H and C = 1e-7 F. At 1 MHz that is 0.063 - 1.592
    // = -1.529 ohm, next to which the 0.01 ohm hardly counts.
    return {0.01, w * 1e-8 - 1 / (w * 1e-7)};
}

// Where |Z| of the one capacitor crosses the target, below and above 5.03 MHz.
double crossingHz(double target, bool above) {
    const double c = 1e-7, l = 1e-8, r = 0.01;
    // The size of the reactance at the crossing, from |Z|^2 = r^2 + x^2. The target must not be
    // below r, or the root has no real value; a target of 0.5 gives x = 0.4999.
    const double x = std::sqrt(target * target - r * r);
    // Positive root of l w^2 - s w - 1/c = 0, where s is +x above the resonance and -x below it,
    // then divided by 2 pi. For 0.5 ohm the crossings come out near 2.44 and 10.39 MHz.
    return ((above ? x : -x) + std::sqrt(x * x + 4 * l / c)) / (2 * l) / (2 * testPi);
}

// The start and end are powers of ten, so 6 and 8 sweep 1 to 100 MHz. |Z| is above 0.5 ohm at both
// ends and below it around the resonance, which makes two bands.
TEST_F(BatchOutputs, ComplianceGivesTheBandsAboveTheTarget) {
    write("one.txt", oneCapacitorList);
    const BatchRun batch =
        run("--output DIR/r.txt --list DIR/one.txt --start 6 --end 8 --target 0.5 "
            "--touchstone DIR/z.s1p --points-per-decade 50");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;

    std::vector<std::string> bands;
    for (const std::string& line : splitLines(batch.out)) {
        // Collecting both kinds of line means that a stray "Meets" beside the two bands would also
        // fail the count below.
        if (line.rfind("Exceeds", 0) == 0 || line.rfind("Meets", 0) == 0) {
            bands.push_back(line);
        }
    }
    ASSERT_EQ(bands.size(), 2u) << batch.out;
    double from = 0, to = 0, worst = 0, margin = 0, at = 0;
    // Below the self-resonance: from the start to the crossing, worst at the start.
    ASSERT_EQ(std::sscanf(bands[0].c_str(),
                          "Exceeds the target of 0.5 ohm from %lf to %lf MHz, worst %lf ohm (%lf "
                          "dB) at %lf MHz",
                          &from, &to, &worst, &margin, &at),
              5)
        << bands[0];
    EXPECT_EQ(from, 1);
    // The program can place the crossing only to within its sweep step, while the formula is
    // exact.
    EXPECT_NEAR(to * 1e6, crossingHz(0.5, false), 100 + 10); // a step, and the printed digits
    EXPECT_NEAR(worst, std::abs(seriesRlc(1e6)), 1e-5);
    // The margin is the ratio to the target in decibels: 1.5288 / 0.5 is 3.06, or about 9.7 dB.
    // The tolerance is half of the second decimal.
    EXPECT_NEAR(margin, 20 * std::log10(std::abs(seriesRlc(1e6)) / 0.5), 0.005);
    EXPECT_EQ(at, 1);
    // Above it: from the crossing to the end, worst at the end.
    ASSERT_EQ(std::sscanf(bands[1].c_str(),
                          "Exceeds the target of 0.5 ohm from %lf to %lf MHz, worst %lf ohm (%lf "
                          "dB) at %lf MHz",
                          &from, &to, &worst, &margin, &at),
              5)
        << bands[1];
    // Ten times the tolerance of the lower crossing, because this one lies in the next decade,
    // near 10.39 MHz.
    EXPECT_NEAR(from * 1e6, crossingHz(0.5, true), 1000 + 100);
    // The sweep's last point lies within a step of 100 MHz.
    EXPECT_NEAR(to, 100, 0.001 + 1e-9);
    // |Z| keeps rising above the resonance, so the worst point of this band is its last one,
    // wherever the sweep stops.
    EXPECT_EQ(at, to);
    EXPECT_NEAR(worst, std::abs(seriesRlc(at * 1e6)), 1e-5);

    // The exported impedance is the series R-L-C at every point.
    const std::vector<ImpedanceSample> samples = readImpedanceTouchstone(readFile(path("z.s1p")));
    // 50 points a decade over two decades is 100 steps and so 101 points. More are allowed because
    // the turning point is added to the grid.
    EXPECT_GE(samples.size(), 101u);
    for (const ImpedanceSample& sample : samples) {
        const std::complex<double> expected = seriesRlc(sample.hertz);
        // testPi is cut off at 15 digits, an error of about 1e-15. Near the resonance two
        // reactances of 0.316 ohm cancel and leave 0.01 ohm, which magnifies it to about 6e-14,
        // still well inside the limit.
        EXPECT_LE(std::abs(sample.z - expected), 1e-12 * std::abs(expected)) << sample.hertz;
    }
}

// One way to set the target, with the exit status and the compliance text it must lead to. The
// exceeded rows end at "from 1 to " because the upper end depends on where the sweep steps fall.
struct Requirement {
    const char* name;
    const char* target;
    int exitCode;
    const char* printed;
};

class TargetRequired : public BatchOutputs, public testing::WithParamInterface<Requirement> {};

TEST_P(TargetRequired, ExitsThreeWhenTheBankExceedsIt) {
    write("one.txt", oneCapacitorList);
    const Requirement& c = GetParam();
    const BatchRun batch =
        run(std::string("--output DIR/r.txt --list DIR/one.txt --start 6 --end 8 "
                        "--require-target ") +
            c.target + " --json DIR/r.json");
    // Status 3 reports a target that was missed, not a run that failed, so the outputs are checked
    // in both cases.
    EXPECT_EQ(batch.exitCode, c.exitCode) << batch.err;
    EXPECT_NE(batch.out.find(c.printed), std::string::npos) << batch.out;
    // The run completed: the report and the other outputs are written all the same.
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"one.txt", "r.json", "r.txt"}));
    const std::optional<nlohmann::json> json = readJsonDocument(readFile(path("r.json")));
    // Must be fatal, as the next line dereferences the optional.
    ASSERT_TRUE(json);
    EXPECT_FALSE((*json).at("compliance").is_null());
}

// The largest |Z| in the sweep is 6.27 ohm at 100 MHz, so 10 and 12 ohm are met throughout, while
// 0.5 is already exceeded at 1 MHz.
INSTANTIATE_TEST_SUITE_P(
    Table, TargetRequired,
    testing::Values(
        Requirement{"Exceeded", "--target 0.5", 3, "Exceeds the target of 0.5 ohm from 1 to "},
        Requirement{"Met", "--target 10", 0, "Meets the target of 10 ohm from 1 to 100 MHz\n"},
        // 24 V x 50 % / 1 A is 12 ohm: met.
        Requirement{"MetFromTheRail", "--target-from 24,50,1", 0,
                    "Meets the target of 12 ohm from 1 to 100 MHz\n"},
        // 1.8 V x 3 % / 5 A is 0.0108 ohm: exceeded nearly everywhere.
        Requirement{"ExceededFromTheRail", "--target-from 1.8,3,5", 3,
                    "Exceeds the target of 0.0108 ohm from 1 to "}),
    [](const testing::TestParamInfo<Requirement>& info) { return info.param.name; });

// The target from the rail is the target field's number: a list run draws
// the same line as with that number typed.
TEST_F(BatchOutputs, TargetFromTheRailDrawsTheLineOfItsNumber) {
    // 1.8 V x 3 % / 5 A is 0.0108 ohm, the number typed in the second run. The graphs are compared
    // byte for byte.
    write("caps.txt", threeValueList);
    BatchRun batch = run("--output DIR/a.txt --list DIR/caps.txt --target-from 1.8,3,5 --graph "
                         "DIR/a.png");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    batch = run("--output DIR/a.txt --list DIR/caps.txt --target 0.0108 --graph DIR/b.png");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    // A control run with no target. Without it, the first two graphs would also be equal if
    // neither had a target line.
    batch = run("--output DIR/a.txt --list DIR/caps.txt --graph DIR/c.png");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(readFile(path("a.png")), readFile(path("b.png")));
    EXPECT_NE(readFile(path("a.png")), readFile(path("c.png"))) << "the line is drawn";
}

// An internal run has no target line and its report no target: the target
// only gives the compliance.
TEST_F(BatchOutputs, TargetOfAnInternalRunChangesNeitherReportNorGraph) {
    // The bank is described by options and not by a list file, which is what makes this an
    // internal run. Both runs share the same text, so the target is the only option that could
    // change the result.
    const std::string bank = "--values 3 --caps 2 --resistance 0.05 --start 5 --end 10";
    BatchRun with = run("--output DIR/with.txt " + bank + " --target 0.1 --graph DIR/with.png");
    ASSERT_EQ(with.exitCode, 0) << with.err;
    EXPECT_NE(with.out.find("the target of 0.1 ohm"), std::string::npos) << with.out;
    BatchRun without = run("--output DIR/without.txt " + bank + " --graph DIR/without.png");
    ASSERT_EQ(without.exitCode, 0) << without.err;
    EXPECT_EQ(without.out.find("target"), std::string::npos);

    std::vector<std::string> withReport = splitLines(readFile(path("with.txt")));
    std::vector<std::string> withoutReport = splitLines(readFile(path("without.txt")));
    // Keeps two empty or cut-off reports from passing as equal.
    ASSERT_GT(withReport.size(), 10u);
    ASSERT_EQ(withReport.size(), withoutReport.size());
    // Apart from the date and times, and the report's own name.
    for (size_t i = 2; i + 1 < withReport.size(); ++i) {
        EXPECT_EQ(withReport[i], withoutReport[i]) << i;
    }
    EXPECT_EQ(readFile(path("with.png")), readFile(path("without.png")));
}

TEST_F(BatchOutputs, AnalysisAndJsonDescribeTheRun) {
    write("caps.txt", threeValueList);
    const BatchRun batch = run("--output DIR/r.txt --list DIR/caps.txt --target 0.1 --analysis "
                               "DIR/a.txt --json DIR/r.json");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    const std::vector<ReportRow> rows = turningPointRows(readFile(path("r.txt")));
    // Counted from the report, so that the analysis paragraphs and the JSON array can be held to
    // one entry per maximum.
    const long maxima =
        std::count_if(rows.begin(), rows.end(), [](const ReportRow& r) { return r.kind == "Max"; });
    ASSERT_EQ(maxima, 2);

    const std::string analysis = readFile(path("a.txt"));
    size_t paragraphs = 0;
    for (const std::string& line : splitLines(analysis)) {
        paragraphs += line.rfind("Max at ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(paragraphs, 2u) << analysis;
    // The list has "0603, X7R" after the fourth value; the analysis gives that name without its
    // comma.
    EXPECT_NE(analysis.find("(0603 X7R)"), std::string::npos) << "names the list's parts";

    const std::optional<nlohmann::json> json = readJsonDocument(readFile(path("r.json")));
    ASSERT_TRUE(json);
    const nlohmann::json& doc = *json;
    EXPECT_EQ(doc.at("inputs").at("mode").get<std::string>(), "list");
    // The text ahead of startdata, with its CRLF kept and the startdata line itself left out.
    EXPECT_EQ(doc.at("inputs").at("comments").get<std::string>(), "Decoupling for U7\r\n");
    EXPECT_EQ(doc.at("inputs").at("targetImpedanceOhms").get<double>(), 0.1);
    EXPECT_EQ(doc.at("bank").size(), 3u);
    // Equal lengths are needed before the loop uses one index for both.
    ASSERT_EQ(doc.at("turningPoints").size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // The JSON holds the unrounded number, which must print as the report's digits once it is
        // formatted the same way.
        EXPECT_EQ(reportMagnitude(doc.at("turningPoints")[i].at("magnitudeOhms").get<double>()),
                  rows[i].magnitude);
    }
    EXPECT_FALSE(doc.at("compliance").is_null());
    EXPECT_EQ(doc.at("analysis").size(), 2u);
}

// A value that can be read as a number but that the calculation refuses ends with 1 and the bare
// message, unlike the usage errors below with 2 and the program's name. Every output is requested,
// so the empty folder shows that none was started.
TEST_F(BatchOutputs, RefusedRunWritesNoneOfThem) {
    const BatchRun batch = run("--output DIR/r.txt --values 1 --caps 1 --resistance 1 --target 1 "
                               "--touchstone DIR/z.s1p --csv DIR/z.csv --analysis DIR/a.txt --json "
                               "DIR/r.json");
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(batch.err, "Number of values must be 2 or more\n");
    EXPECT_EQ(batch.out, "");
    EXPECT_TRUE(filesInFolder().empty());
}

// Values an option cannot take: a usage error, before anything is read or written.
struct BadValue {
    const char* name;
    const char* arguments;
    const char* message; // a part of it
};

class BatchBadValues : public BatchOutputs, public testing::WithParamInterface<BadValue> {};

TEST_P(BatchBadValues, AreUsageErrorsThatWriteNothing) {
    write("one.txt", oneCapacitorList);
    // An older report under the output name shows whether a refused run touches it. The folder
    // listing alone would miss an overwrite, so its text is compared as well.
    write("r.txt", "earlier report");
    const std::vector<std::string> before = filesInFolder();
    const BatchRun batch = run(GetParam().arguments);
    EXPECT_EQ(batch.exitCode, 2) << batch.err;
    // rfind from position 0 tests a prefix: the message must open the error text, with the usage
    // following later.
    EXPECT_EQ(batch.err.rfind(std::string("bypasscalc-batch: ") + GetParam().message, 0), 0u)
        << batch.err;
    EXPECT_NE(batch.err.find("usage:"), std::string::npos);
    EXPECT_EQ(batch.out, "");
    EXPECT_EQ(filesInFolder(), before);
    EXPECT_EQ(readFile(path("r.txt")), "earlier report");
}

// Adjacent string literals join at compile time, so the trailing space is needed to part this from
// the row's own options. --csv is included because --points-per-decade is refused without an
// export, as PointsWithoutExport checks.
#define RUN_ARGS "--output DIR/r.txt --list DIR/one.txt --csv DIR/z.csv "
// The --fit rows do not use RUN_ARGS, since a fit combined with --output is refused for that
// reason alone, as FitWithARun shows. Where a row's message is only the option's name, the wording
// after it is left open.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchBadValues,
    testing::Values(
        BadValue{"PointsNotANumber", RUN_ARGS "--points-per-decade lots",
                 "--points-per-decade: The number of points per decade \"lots\" is not a number"},
        BadValue{"PointsZero", RUN_ARGS "--points-per-decade 0",
                 "--points-per-decade: The number of points per decade must be at least 1, not 0"},
        BadValue{"PointsNegative", RUN_ARGS "--points-per-decade -20",
                 "--points-per-decade: The number of points per decade must be at least 1, not "
                 "-20"},
        BadValue{"PointsTooMany", RUN_ARGS "--points-per-decade 20000",
                 "--points-per-decade: The number of points per decade must be at most 10000"},
        BadValue{"PointsFraction", RUN_ARGS "--points-per-decade 12.5",
                 "--points-per-decade: The number of points per decade must be a whole number"},
        BadValue{"PointsWithoutExport",
                 "--output DIR/r.txt --list DIR/one.txt "
                 "--points-per-decade 10",
                 "--points-per-decade goes with --touchstone, --csv or --spice"},
        BadValue{"RailNotThreeValues", RUN_ARGS "--target-from 1.8,3", "--target-from: The rail"},
        BadValue{"RailNotANumber", RUN_ARGS "--target-from 1.8V,3,5", "--target-from: "},
        BadValue{"RailZeroVolts", RUN_ARGS "--target-from 0,3,5", "--target-from: "},
        BadValue{"RailNegativeRipple", RUN_ARGS "--target-from 1.8,-3,5", "--target-from: "},
        BadValue{"RailZeroAmps", RUN_ARGS "--target-from 1.8,3,0", "--target-from: "},
        BadValue{"RailRippleOutOfRange", RUN_ARGS "--target-from 1.8,150,5", "--target-from: "},
        BadValue{"TargetNotANumber", RUN_ARGS "--target 50mohm", "--target: "},
        BadValue{"TwoTargets", RUN_ARGS "--target 1 --target-from 1.8,3,5",
                 "--target and --target-from both set the target"},
        BadValue{"RequireWithoutTarget", RUN_ARGS "--require-target",
                 "--require-target needs a target"},
        BadValue{"FitCountNotANumber", "--fit DIR/one.txt --count many",
                 "--count: The count \"many\" is not a number"},
        BadValue{"FitCountNegative", "--fit DIR/one.txt --count -2",
                 "--count: The count must be 0 or more"},
        BadValue{"FitBandReversed", "--fit DIR/one.txt --fit-band 1e9,1e6",
                 "--fit-band: The fit band's high frequency must be above its low frequency"},
        BadValue{"FitBandNotNumbers", "--fit DIR/one.txt --fit-band low,high",
                 "--fit-band: The fit band's low frequency \"low\" is not a number"},
        // A bad option value, not a file that cannot be fitted.
        BadValue{"FitBandFromZero", "--fit DIR/one.txt --fit-band 0,1e9",
                 "--fit-band needs 0 < F1 < F2"},
        BadValue{"FitWithoutFiles", "--fit --count 2",
                 "--fit needs at least one Touchstone file or SPICE model"},
        BadValue{"FitWithARun", "--fit DIR/one.txt --output DIR/r.txt",
                 "--fit makes list lines, not a run"},
        BadValue{"CountWithoutFit", RUN_ARGS "--count 2", "--count goes with --fit"}),
    [](const testing::TestParamInfo<BadValue>& info) { return info.param.name; });
#undef RUN_ARGS

// Output names that would destroy another file of the run, or cannot be
// written: refused before the run, nothing written.
class BatchOutputNames : public BatchOutputs, public testing::WithParamInterface<BadValue> {};

TEST_P(BatchOutputNames, AreRefusedBeforeAnythingIsWritten) {
    write("one.txt", oneCapacitorList);
    write("r.txt", "earlier report");
    // A relative target is resolved from the link's own folder, so link.txt leads to the r.txt
    // beside it.
    std::filesystem::create_symlink("r.txt", folder / "link.txt");
    // Serves two rows: as a folder that cannot be written as a file, and as a step in the path
    // sub/../g.png.
    std::filesystem::create_directory(folder / "sub");
    const std::vector<std::string> before = filesInFolder();
    const BatchRun batch = run(GetParam().arguments);
    EXPECT_EQ(batch.exitCode, 1) << batch.err;
    std::string message = GetParam().message;
    // The messages quote full paths, which are known only at run time, so each DIR is replaced by
    // the folder's path, one per pass.
    for (size_t at; (at = message.find("DIR")) != std::string::npos;) {
        message.replace(at, 3, folder.string());
    }
    EXPECT_NE(batch.err.find(message), std::string::npos) << batch.err;
    EXPECT_EQ(batch.out, "");
    EXPECT_EQ(filesInFolder(), before);
    EXPECT_EQ(readFile(path("r.txt")), "earlier report");
    EXPECT_EQ(readFile(path("one.txt")), oneCapacitorList);
}

// No --csv here, unlike the earlier macro of this name, because the rows give that option
// themselves.
#define RUN_ARGS "--output DIR/r.txt --list DIR/one.txt "
// The same file is reached by an equal name, through a link, through sub/.. and through a dot
// step. Neither g.png nor z exists yet, so a clash must be found from the paths, without a file to
// look at.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchOutputNames,
    testing::Values(
        BadValue{"CsvIsTheList", RUN_ARGS "--csv DIR/one.txt",
                 "--csv \"DIR/one.txt\" and --list \"DIR/one.txt\" name the same file"},
        BadValue{"TouchstoneIsTheReportThroughALink", RUN_ARGS "--touchstone DIR/link.txt",
                 "--output \"DIR/r.txt\" and --touchstone \"DIR/link.txt\" name the same file"},
        BadValue{"JsonIsTheGraph", RUN_ARGS "--graph DIR/g.png --json DIR/sub/../g.png",
                 "--graph \"DIR/g.png\" and --json \"DIR/sub/../g.png\" name the same file"},
        BadValue{"AnalysisIsTheCsv", RUN_ARGS "--csv DIR/z --analysis DIR/./z",
                 "--csv \"DIR/z\" and --analysis \"DIR/./z\" name the same file"},
        BadValue{"JsonIsAFolder", RUN_ARGS "--json DIR/sub",
                 "Cannot create JSON file \"DIR/sub\": it is a directory"},
        BadValue{"TouchstoneInNoFolder", RUN_ARGS "--touchstone DIR/absent/z.s1p",
                 "Cannot create Touchstone file \"DIR/absent/z.s1p\": "},
        BadValue{"BlankAnalysis", RUN_ARGS "--analysis ' '", "Cannot create analysis file"}),
    [](const testing::TestParamInfo<BadValue>& info) { return info.param.name; });
#undef RUN_ARGS

// EXAMPLES_FOLDER has to be defined as a string literal by the build. The file's name without
// folder and extension is the part name in the list lines below.
const std::string examplePart = std::string(EXAMPLES_FOLDER) + "/example-100nF-0402.s2p";

TEST_F(BatchOutputs, FitOfTheExamplePartPrintsItsListLine) {
    const BatchRun batch = run("--fit " + examplePart);
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    // Standard output holds the list line and nothing else: count 1 when none is given, then uF,
    // nH, ohm and name. The description goes to standard error, so the output can go straight into
    // a list.
    EXPECT_EQ(batch.out, "1, 0.0985236, 0.395366, 0.0173221, example-100nF-0402\n");
    // Only the start of the description is fixed here. The resonance follows from the fitted
    // values: 1 / (2 pi sqrt(LC)) with 0.0985236 uF and 0.395366 nH is 25.5006 MHz.
    EXPECT_EQ(batch.err.rfind(examplePart + ": C = 0.0985236 uF, ESL = 0.395366 nH, ESR = "
                                            "0.0173221 ohm, self-resonance 25.5006 MHz",
                              0),
              0u)
        << batch.err;
    EXPECT_EQ(batch.err.find("warning:"), std::string::npos);
}

TEST_F(BatchOutputs, LeastSquaresFitOfTheExamplePartIsTheFitOfEarlierVersions) {
    const BatchRun batch = run("--fit " + examplePart + " --fit-method=least-squares");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    // These digits differ from those of the fit without --fit-method, 0.0982031 against 0.0985236
    // uF, so the test also shows that the option selects another method.
    EXPECT_EQ(batch.out, "1, 0.0982031, 0.398278, 0.017295, example-100nF-0402\n");
    EXPECT_EQ(batch.err, examplePart + ": C = 0.0982031 uF, ESL = 0.398278 nH, ESR = 0.017295 "
                                       "ohm, self-resonance 25.4486 MHz, largest deviation 0.18 "
                                       "dB over 240 points from 100000 to 6.0256e+09 Hz\n");
}

// A part in the through line of a 50 ohm fixture, {C, L, R}: S21 = 2R / (2R + Z).
std::string seriesThroughFile(double c, double l, double r) {
    std::string text = "# HZ S RI R 50\n";
    for (int i = 0; i <= 60; ++i) {
        // 15 points a decade for 60 steps, which covers four decades from 1e5 to 1e9 Hz.
        const double f = 1e5 * std::pow(10.0, i / 15.0);
        const double w = 2 * testPi * f;
        const std::complex<double> z(r, w * l - 1 / (w * c));
        // The 100 is 2R for 50 ohm. At the resonance z is only the resistance, so 0.008 ohm gives
        // an S21 of 0.99992.
        const std::complex<double> s21 = 100.0 / (100.0 + z), s11 = z / (100.0 + z);
        char line[256];
        // Touchstone orders a two-port as S11, S21, S12, S22. The part looks the same from both
        // sides, so S21 is written again for S12 and S11 for S22. 17 significant digits bring back
        // the same doubles, so the fit is not limited by the text.
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n",
                      f, s11.real(), s11.imag(), s21.real(), s21.imag(), s21.real(), s21.imag(),
                      s11.real(), s11.imag());
        text += line;
    }
    return text;
}

TEST_F(BatchOutputs, FitTakesTheConnectionTheBandAndTheCount) {
    write("series.s2p", seriesThroughFile(4.7e-7, 6e-10, 0.008));
    BatchRun batch = run("--fit DIR/series.s2p --series-through --count 3");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(batch.out, "3, 0.47, 0.6, 0.008, series\n");
    // Read as shunt-through, the same data is another part, or none.
    batch = run("--fit DIR/series.s2p");
    // The exit status is left unchecked, as this reading may also end without a fit.
    EXPECT_NE(batch.out, "3, 0.47, 0.6, 0.008, series\n");

    batch = run("--fit " + examplePart + " --fit-band 1e6,1e8");
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    unsigned points = 0;
    const size_t over = batch.err.find(" over ");
    // Must be fatal, because the position is added to a pointer in the next step.
    ASSERT_NE(over, std::string::npos) << batch.err;
    ASSERT_EQ(std::sscanf(batch.err.c_str() + over, " over %u points", &points), 1);
    // The file has 50 points a decade: two decades, both ends included.
    EXPECT_EQ(points, 101u);
    // Narrowing the band has to change the fitted values too, not just the number of points
    // reported.
    EXPECT_NE(batch.out, "1, 0.0985236, 0.395366, 0.0173221, example-100nF-0402\n");
}

// The line appended is one the next run reads at once.
TEST_F(BatchOutputs, FittedLineAppendedToAListIsRunWithIt) {
    write("caps.txt", "U7\nstartdata\n4, 0.1, 1.5, 0.05\n");
    BatchRun fit = run("--fit " + examplePart + " --count 6 --append DIR/caps.txt");
    ASSERT_EQ(fit.exitCode, 0) << fit.err;
    EXPECT_EQ(fit.out, "6, 0.0985236, 0.395366, 0.0173221, example-100nF-0402\n");
    // The old lines stay as they were and the new one follows on a line of its own, with the same
    // text that was printed.
    EXPECT_EQ(readFile(path("caps.txt")),
              "U7\nstartdata\n4, 0.1, 1.5, 0.05\n6, 0.0985236, 0.395366, 0.0173221, "
              "example-100nF-0402\n");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"caps.txt"});

    BatchRun list = run("--output DIR/r.txt --list DIR/caps.txt");
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const std::string report = readFile(path("r.txt"));
    EXPECT_NE(report.find("Number of Capacitance Values =  2 "), std::string::npos);
    bool listed = false;
    for (const std::string& line : splitLines(report)) {
        // The report puts the inductance before the capacitance, the reverse of the list line, and
        // rounds: 0.395366 to .3954, 0.0173221 to .017322 and 25.5006 to 25.501. Comparing words
        // ignores the column spacing.
        listed = listed ||
                 words(line) == std::vector<std::string>{"6",       ".3954",  ".0985236",
                                                         ".017322", "25.501", "example-100nF-0402"};
    }
    EXPECT_TRUE(listed) << report;
}

TEST_F(BatchOutputs, MalformedTouchstoneIsRefusedWithItsLine) {
    const std::string listText = "startdata\n4, 0.1, 1.5, 0.05\n";
    write("caps.txt", listText);
    write("bad.s2p", "! part\n# MHZ S RI R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n0.5 0.1 0 0.9 0 0.9 0 "
                     "0.1 0\n");
    // The good file comes first on purpose: its fitted line must be neither printed nor appended
    // once a later file is refused.
    const BatchRun batch = run("--fit " + examplePart + " DIR/bad.s2p --append DIR/caps.txt");
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(batch.err.rfind("Error in Touchstone file \"" + path("bad.s2p") + "\", line 4: ", 0),
              0u)
        << batch.err;
    EXPECT_EQ(batch.out, "");
    EXPECT_EQ(readFile(path("caps.txt")), listText);
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"bad.s2p", "caps.txt"}));
}

} // namespace
} // namespace bypass
