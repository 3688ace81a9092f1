// The batch program with a net file: an empty net changes nothing, a net's
// impedance reaches the exports, and a bad net file is refused before
// anything is written.
#include "tests/app/batch_process.h"
#include "tests/app/run_fixture.h"

#include "engine/files/net_file.h"
#include "engine/net/power_net.h"

#include <QImage>
#include <QString>

#include <cmath>
#include <sstream>

namespace bypass {
namespace {

// Runs the batch program in the test's folder on a list of two entries: one 10 uF bulk part and
// four 0.1 uF small ones.
class BatchWithNet : public RunFixture {
  protected:
    BatchRun run(const std::string& arguments) const { return runBatch(arguments, folder); }
    void SetUp() override {
        RunFixture::SetUp();
        write("caps.txt", "startdata\n1, 10, 0.8, 0.005, bulk\n4, 0.1, 0.4, 0.02, small\n");
    }
    // The stem names both the report and the CSV, so a second run with the same stem overwrites
    // the first one's files. Tests that compare two such runs read the first results before
    // starting the second.
    std::string listRun(const std::string& stem) {
        return "--list " + path("caps.txt") + " --output " + path(stem + ".txt") + " --csv " +
               path(stem + ".csv") + " --end 10";
    }
};

TEST_F(BatchWithNet, AnEmptyNetFileChangesNothing) {
    write("empty.toml", "# nothing but a comment\n");
    ASSERT_EQ(run(listRun("run")).exitCode, 0);
    const std::vector<std::string> plainReport = reportLinesWithoutStamps(read(path("run.txt")));
    const std::string plainCsv = read(path("run.csv"));
    const BatchRun withNet = run(listRun("run") + " --net " + path("empty.toml"));
    ASSERT_EQ(withNet.exitCode, 0) << withNet.err;
    // An empty net must not even cause a warning.
    EXPECT_EQ(withNet.err, "");
    EXPECT_EQ(reportLinesWithoutStamps(read(path("run.txt"))), plainReport);
    EXPECT_EQ(read(path("run.csv")), plainCsv);
}

TEST_F(BatchWithNet, TheExportsCarryTheNetsImpedance) {
    write("board.toml", "[vrm]\nresistance_ohm = 0.002\ninductance_h = 5e-9\n"
                        "[plane]\ncapacitance_f = 4e-9\nloss_tangent = 0.02\n"
                        "[spreading]\ninductance_h = 5e-11\nresistance_ohm = 1e-4\n"
                        "[rail]\nvoltage_v = 3.3\n"
                        "[[part]]\nentry = 1\nmounting_inductance_h = 1e-9\n"
                        "dc_bias = [[0, 10e-6], [6, 5e-6]]\n");
    // The net fills every table this test relies on: a bias curve and mounting for entry 1, and a
    // rail voltage at which the curve is read.
    const BatchRun result = run(listRun("net") + " --net " + path("board.toml"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Entry 1's mounting (1 nH) exceeds its ESL (0.8 nH).
    EXPECT_NE(result.err.find("warning: Entry 1: its mounting inductance"), std::string::npos)
        << result.err;
    const std::string report = read(path("net.txt"));
    EXPECT_NE(report.find("Power Net:\r\n"), std::string::npos);
    // 10 - (10 - 5) x 3.3 / 6 = 7.25 uF at the rail.
    EXPECT_NE(report.find("7.25            1             C from the bias curve at 3.3 V"),
              std::string::npos)
        << report;

    // Every CSV row against the net's impedance worked out here.
    const NetFileRead net = readNetFile(path("board.toml"));
    ASSERT_EQ(net.error, "");
    CapacitorBank bank;
    // Entries count from 1, so index 0 is a filler. The values repeat caps.txt in SI units: 10 uF,
    // 0.8 nH and 0.005 ohm for entry 1. The capacitance is the nominal 10 uF, not 7.25, because
    // the bias curve is in the net handed to applyNet.
    bank.capacitance = {0, 10e-6, 0.1e-6};
    bank.inductance = {0, 0.8e-9, 0.4e-9};
    bank.resistance = {0, 0.005, 0.02};
    bank.count = {0, 1, 4};
    const NetCircuit circuit = applyNet(net.net, bank, 2);
    std::istringstream csv(read(path("net.csv")));
    std::string row;
    std::getline(csv, row); // the header
    int rows = 0;
    while (std::getline(csv, row)) {
        double f = 0, re = 0, im = 0, magnitude = 0, phase = 0;
        ASSERT_EQ(std::sscanf(row.c_str(), "%lf,%lf,%lf,%lf,%lf", &f, &re, &im, &magnitude, &phase),
                  5);
        // The CSV gives hertz, while netImpedance takes the angular frequency.
        const std::complex<double> z = netImpedance(circuit, 2 * pi * f);
        // The tolerance scales with the size of the whole impedance, not of the part compared.
        // Near a resonance the imaginary part passes through zero, and a bound relative to it
        // would shrink to nothing.
        EXPECT_NEAR(re, z.real(), 1e-9 * std::abs(z)) << f;
        EXPECT_NEAR(im, z.imag(), 1e-9 * std::abs(z)) << f;
        ++rows;
    }
    // Without this, a CSV holding only its header would pass, as the loop would compare nothing.
    EXPECT_GT(rows, 800);
}

// The graph picture with --contributors: the net's curve as without it,
// and the VRM, the plane and the bank alone drawn over the plot and their
// key above it; nothing else changes, the legend picture included.
TEST_F(BatchWithNet, ContributorsAreDrawnOverThePlotOfTheGraphPicture) {
    write("board.toml", "[vrm]\nresistance_ohm = 0.002\ninductance_h = 5e-9\n"
                        "[plane]\ncapacitance_f = 4e-9\n");
    const std::string net = " --net " + path("board.toml");
    ASSERT_EQ(run(listRun("run") + net + " --graph " + path("plain.png") + " --legend " +
                  path("plain-legend.png"))
                  .exitCode,
              0);
    // Read now, since the next run writes the same run.txt.
    const std::vector<std::string> plainReport = reportLinesWithoutStamps(read(path("run.txt")));
    const BatchRun drawn = run(listRun("run") + net + " --graph " + path("drawn.png") +
                               " --legend " + path("drawn-legend.png") + " --contributors");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    // The legend pictures are compared byte for byte; the graph pictures are expected to differ
    // and are compared pixel by pixel below.
    EXPECT_EQ(read(path("drawn-legend.png")), read(path("plain-legend.png")));
    EXPECT_EQ(reportLinesWithoutStamps(read(path("run.txt"))), plainReport);

    const QImage plain(QString::fromStdString(path("plain.png")));
    const QImage withContributors(QString::fromStdString(path("drawn.png")));
    ASSERT_FALSE(plain.isNull());
    // The loop reads both pictures at the same coordinates, so their sizes must agree first.
    ASSERT_EQ(plain.size(), withContributors.size());
    // The plot spans 1000 .. 9000 twips across and 800 .. 6000 down, at 300
    // dots per inch: 1440 twips to 300 pixels; the key sits above the plot.
    const auto pixels = [](double twips) { return static_cast<int>(twips * 300 / 1440); };
    int inPlot = 0;
    int inKey = 0;
    int elsewhere = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == withContributors.pixel(x, y)) {
                continue;
            }
            // The extra pixel at the right and bottom allows for the fraction lost in conversion
            // and for a line drawn on the edge itself.
            const bool acrossPlot = x >= pixels(1000) && x <= pixels(9000) + 1;
            if (acrossPlot && y >= pixels(800) && y <= pixels(6000) + 1) {
                ++inPlot;
            } else if (x >= pixels(6000) && x <= pixels(9000) + 1 && y < pixels(800)) {
                ++inKey;
            } else {
                ++elsewhere;
            }
        }
    }
    // The two minimums show that curves and key were really drawn, with room for changes in line
    // shape. The last check is exact: a single changed pixel outside both areas fails.
    EXPECT_GT(inPlot, 2000);
    EXPECT_GT(inKey, 500);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(BatchWithNet, ContributorsOfAnEmptyNetLeaveThePictureAsItWas) {
    write("empty.toml", "# nothing yet\n");
    ASSERT_EQ(run(listRun("run") + " --graph " + path("plain.png")).exitCode, 0);
    const BatchRun drawn = run(listRun("run") + " --net " + path("empty.toml") + " --graph " +
                               path("drawn.png") + " --contributors");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    // With nothing in the net to draw, the option brings a warning instead of an error, and the
    // run still succeeds.
    EXPECT_NE(drawn.err.find("warning: --contributors: the net file"), std::string::npos)
        << drawn.err;
    // The first run had no net file at all, so equal bytes show that neither the empty net nor the
    // option touched the picture.
    EXPECT_EQ(read(path("drawn.png")), read(path("plain.png")));
}

TEST_F(BatchWithNet, ABadNetFileIsRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"[[part]]\nentry = 3\n", "line 1: key \"part.entry\": entry 3 is outside the bank"},
        {"[vrm]\nresistance_ohm = 0.001\ninductanse_h = 1e-9\n",
         "line 3: key \"vrm.inductanse_h\": unknown key"},
        {"[plane]\ncapacitance_f = -1e-9\n",
         "line 2: key \"plane.capacitance_f\": must be above 0"},
    };
    for (const auto& net : bad) {
        write("bad.toml", net.text);
        const BatchRun result = run(listRun("bad") + " --net " + path("bad.toml"));
        EXPECT_EQ(result.exitCode, 1) << net.text;
        EXPECT_NE(result.err.find("Error in net file \"" + path("bad.toml") + "\", " + net.message),
                  std::string::npos)
            << result.err;
        // The name bad is used by no successful run here, so a file under it could come only from
        // a refused one.
        EXPECT_FALSE(std::filesystem::exists(path("bad.txt")));
        EXPECT_FALSE(std::filesystem::exists(path("bad.csv")));
    }
    // A folder given as the net file must also fail before the report is written; no message
    // wording is required here.
    EXPECT_EQ(run(listRun("bad") + " --net " + folder.string()).exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(path("bad.txt")));
}

} // namespace
} // namespace bypass
