// The power net as an ngspice deck, run through ngspice itself: the impedance
// ngspice finds at every point of its analysis is the program's own, as its
// Touchstone export gives it, to 1e-6.
#include "engine/bank/internal_bank.h"
#include "engine/files/spice_deck.h"
#include "engine/files/touchstone.h"
#include "engine/net/power_net.h"
#include "engine/results/impedance_export.h"
#include "engine/sweep/bank_complex_impedance.h"
#include "engine/sweep/sweep_frequency.h"

#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

namespace bypass {
namespace {

using Complex = std::complex<double>;

// The round trip uses ngspice from this path only and is skipped when it can't be run there.
constexpr const char* ngspice = "/usr/bin/ngspice";

// Bank and net are given as functions, so they are built when the test runs and not together with
// the table.
struct DeckCase {
    const char* name;
    std::function<CapacitorBank()> bank;
    // A double, since it may be fractional: the last row of the table passes 4.5.
    double valueCount;
    std::function<PowerNet()> net;
    SweepRange range;
    int pointsPerDecade;
};

CapacitorBank internalBank(double values, double caps, double ohms) {
    CapacitorBank bank;
    buildInternalBank(bank, values, caps, ohms);
    return bank;
}

// A list file's bank: makers' parts with fractional and zero counts.
CapacitorBank listBank() {
    CapacitorBank bank;
    // The columns are count, farads, henries and ohms for a single capacitor.
    const double rows[][4] = {{10, 10e-6, 1.1e-9, 3e-3},
                              {2.5, 1e-6, 0.6e-9, 8e-3},
                              {0, 47e-9, 0.3e-9, 0.05},
                              {40, 100e-9, 0.4e-9, 0.02},
                              {1, 100e-6, 2e-9, 1e-3}};
    // The comma, the quotes and the two-byte micro sign try out what a note can bring into the
    // deck's comments. The last literal is split because F is a hex digit and would be read as
    // part of the escape before it.
    const char* notes[] = {" GRM31 10u", " 0603 1u", " unused", " 0402 100n, \"quoted\"",
                           " bulk \xc2\xb5"
                           "F"};
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Entries of the bank are counted from 1, so row i fills entry i + 1.
        bank.count[i + 1] = rows[i][0];
        bank.capacitance[i + 1] = rows[i][1];
        bank.inductance[i + 1] = rows[i][2];
        bank.resistance[i + 1] = rows[i][3];
        bank.notes[i + 1] = notes[i];
    }
    return bank;
}

VrmModel regulator(double ohms, double henries) {
    VrmModel vrm;
    vrm.resistanceOhms = ohms;
    vrm.inductanceHenries = henries;
    return vrm;
}

PowerNet noNet() {
    return {};
}

PowerNet regulatorOnly() {
    PowerNet net;
    net.vrm = regulator(2e-3, 30e-9);
    return net;
}

PowerNet lossyPlaneOnly() {
    PowerNet net;
    PlaneModel plane;
    plane.capacitanceFarads = 8e-9;
    // A loss tangent above zero gives the plane a conductance that grows with frequency, which a
    // fixed resistor in the deck couldn't follow.
    plane.lossTangent = 0.02;
    net.plane = plane;
    return net;
}

// Puts regulator, plane, spreading, mounting, rail voltage and settings for single entries into
// one net, so that the round trip tries them together.
PowerNet wholeNet() {
    PowerNet net = regulatorOnly();
    net.plane = lossyPlaneOnly().plane;
    net.spreading = SpreadingModel{0.2e-9, 0.5e-3};
    net.mountingInductanceHenries = 0.35e-9;
    net.railVoltageVolts = 1.8;
    NetPart first;
    first.entry = 1;
    // Capacitance against voltage: 10 uF at 0 V, 4 uF at 3.3 V. On the straight line between them
    // the 1.8 V rail gives 10 - 6 * 1.8 / 3.3 = 6.727 uF.
    first.dcBias = {{0, 10e-6}, {3.3, 4e-6}};
    NetPart fourth;
    fourth.entry = 4;
    // Entry 4 brings a mounting inductance of its own, while entry 2, which isn't listed, gets the
    // net's 0.35 nH.
    fourth.mountingInductanceHenries = 0.15e-9;
    net.parts = {first, fourth};
    return net;
}

// Regulator and spreading both have zero inductance here, so the deck has to cope with branches
// that are purely resistive.
PowerNet spreadingResistanceOnly() {
    PowerNet net;
    net.spreading = SpreadingModel{0, 1e-3};
    net.vrm = regulator(5e-3, 0);
    return net;
}

// A range is given in powers of ten: {6, 9, 1e-4} runs from 1 MHz to 1 GHz. The last number of a
// row is the points per decade.
const DeckCase cases[] = {
    {"InternalBankAlone", [] { return internalBank(10, 4, 0.02); }, 10, noNet, {6, 9, 1e-4}, 200},
    {"InternalBankWideBand", [] { return internalBank(25, 1, 0.1); }, 25, noNet, {5, 10, 1e-4}, 40},
    {"ListBankFractionalCounts", listBank, 5, noNet, {5, 9, 1e-4}, 100},
    {"ListBankWithRegulator", listBank, 5, regulatorOnly, {5, 8, 1e-4}, 200},
    {"LossyPlaneWithoutRegulator",
     [] { return internalBank(6, 2, 0.05); },
     6,
     lossyPlaneOnly,
     {6, 10, 1e-4},
     100},
    {"WholeNet", listBank, 5, wholeNet, {5, 10, 1e-4}, 200},
    {"ResistiveRegulatorAndSpreading", listBank, 4.5, spreadingResistanceOnly, {6, 9, 1e-4}, 50},
};

// The program's impedance export at the run's points: the bank's own curve
// (as --touchstone writes it) when there is no net; with a net, the impedance
// the sweep's evaluator gives for the circuit at the same frequencies.
std::vector<ImpedancePoint> programCurve(const CapacitorBank& bank, double valueCount,
                                         const NetCircuit& circuit, const PowerNet& net,
                                         const SweepRange& range, int pointsPerDecade) {
    if (net.empty()) {
        const ImpedanceCurve curve = impedanceCurve(bank, valueCount, range, {}, pointsPerDecade);
        EXPECT_EQ(curve.error, "");
        return curve.points;
    }
    const std::vector<SweepFrequency> frequencies = exportFrequencies(range, pointsPerDecade, {});
    std::vector<double> omegas;
    for (const SweepFrequency& f : frequencies) {
        // The evaluator works with angular frequencies, while the points returned carry hertz; the
        // shared index ties the two lists together.
        omegas.push_back(f.omega());
    }
    const std::vector<ComplexImpedance> values = BankImpedanceEvaluator(circuit).at(omegas);
    std::vector<ImpedancePoint> points;
    for (size_t i = 0; i < frequencies.size(); ++i) {
        points.push_back({frequencies[i].hertz(), values[i], std::nullopt});
    }
    return points;
}

struct DataPoint {
    double hertz;
    Complex z;
};

// Skips one header line, then takes rows of frequency, real part and imaginary part. Reading ends
// at the first row that isn't three numbers, and a result cut short then fails the caller's check
// of the count.
std::vector<DataPoint> readWrdata(const std::string& path) {
    std::istringstream in(readFile(path));
    std::string header;
    std::getline(in, header);
    std::vector<DataPoint> points;
    double f = 0, re = 0, im = 0;
    while (in >> f >> re >> im) {
        points.push_back({f, {re, im}});
    }
    return points;
}

class SpiceDeckRoundTrip : public testing::TestWithParam<DeckCase> {};

// Goes two ways to the same numbers: the deck through ngspice to its data file, and the program's
// curve through Touchstone text and back. Since both sides are read from text, digits lost in
// writing either one count as well.
TEST_P(SpiceDeckRoundTrip, NgspiceGivesTheProgramsImpedanceAtEveryPoint) {
    if (::access(ngspice, X_OK) != 0) {
        GTEST_SKIP() << "ngspice is not installed";
    }
    const DeckCase& c = GetParam();
    const CapacitorBank bank = c.bank();
    const PowerNet net = c.net();
    const NetCircuit circuit = applyNet(net, bank, c.valueCount);

    const std::filesystem::path folder = makeScratchFolder("spice_deck");
    const std::filesystem::path deck = folder / "board.cir";
    std::string text;
    // The writer hands over its text in pieces and leaves the file to the caller. It gets the path
    // because the name of the data file follows from it: board.cir leads to board.z.txt.
    const std::string error =
        writeSpiceDeck(circuit, {c.range, c.pointsPerDecade}, deck.string(), {"a test deck"},
                       [&](std::string_view piece) { text += piece; });
    ASSERT_EQ(error, "");
    writeFile(deck, text);

    // The program's Touchstone export of the same points, read back.
    std::string touchstone;
    ASSERT_EQ(writeImpedanceTouchstone(
                  programCurve(bank, c.valueCount, circuit, net, c.range, c.pointsPerDecade),
                  {"export"}, [&](std::string_view piece) { touchstone += piece; }),
              "");
    const TouchstoneRead exported = readTouchstoneText(touchstone, 1, "export.s1p");
    ASSERT_FALSE(exported.problem.has_value()) << exported.problem->message();

    // Run from another folder: the data file still lands beside the deck.
    const std::string command = std::string(ngspice) + " -b '" + deck.string() + "' > '" +
                                (folder / "ngspice.log").string() + "' 2>&1";
    // The -b option runs ngspice as a batch job that doesn't wait for input. On failure the log is
    // shown, as both output streams went there.
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile((folder / "ngspice.log").string());
    const std::vector<DataPoint> simulated = readWrdata((folder / "board.z.txt").string());
    // Both ends count: exponents 5 to 8 with 200 points per decade give 3 * 200 + 1 = 601 points.
    // The exponents in the table are whole numbers, so the cast cuts nothing off.
    const size_t expectedPoints =
        static_cast<size_t>((c.range.endExponent - c.range.startExponent) * c.pointsPerDecade + 1);
    ASSERT_EQ(simulated.size(), expectedPoints) << text;
    ASSERT_EQ(exported.data.pointCount(), expectedPoints);
    for (size_t i = 0; i < expectedPoints; ++i) {
        const double hertz = exported.data.frequencies[i];
        // Points are paired by index, so the frequencies have to agree before comparing impedances
        // means anything.
        ASSERT_NEAR(simulated[i].hertz, hertz, hertz * 1e-9) << i;
        const Complex program = exported.data.values[i];
        // Takes the distance between the complex values, so an error in phase counts as well as
        // one in magnitude.
        EXPECT_LE(std::abs(simulated[i].z - program), 1e-6 * std::abs(program))
            << c.name << " at " << hertz << " Hz: ngspice " << simulated[i].z << ", program "
            << program;
    }
    // "rror" matches Error and error alike. The log is searched too, because an exit status of 0
    // alone doesn't rule out a reported problem.
    const std::string log = readFile((folder / "ngspice.log").string());
    EXPECT_EQ(log.find("rror"), std::string::npos) << log;
    EXPECT_EQ(log.find("singular"), std::string::npos) << log;
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Table, SpiceDeckRoundTrip, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<DeckCase>& info) {
                             return std::string(info.param.name);
                         });

// Looks at the text of the deck only, so it runs without ngspice.
TEST(SpiceDeck, NamesEachElementsListEntryAndFoldsCountsIntoValues) {
    const CapacitorBank bank = listBank();
    std::string text;
    ASSERT_EQ(writeSpiceDeck(applyNet(wholeNet(), bank, 5), {{6, 9, 1e-4}, 20}, "out/board.cir", {},
                             [&](std::string_view piece) { text += piece; }),
              "");
    // Entry 2: 2.5 capacitors of 1 uF, 0.6 nH, 8 mohm.
    EXPECT_NE(text.find("* entry 2: 0603 1u: 2.5 x (C 1e-06 F, ESL 6e-10 H, ESR 0.008 ohm, "
                        "mounting 3.5e-10 H)\n"),
              std::string::npos)
        << text;
    // Parallel capacitors divide R and L by their count and multiply C by it: 0.008 / 2.5 = 0.0032
    // ohm, 0.6 / 2.5 = 0.24 nH, 0.35 / 2.5 = 0.14 nH of mounting, and 2.5 * 1 uF. The elements
    // form a chain from bank through e2_1, e2_2 and e2_3 to ground.
    EXPECT_NE(text.find("\nR_e2 bank e2_1 0.0032\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nL_e2 e2_1 e2_2 2.4e-10\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nL_mount_e2 e2_2 e2_3 1.3999999999999998e-10\n"), std::string::npos)
        << text;
    // Values are written with all their digits, so the rounding of the double product shows;
    // calculating it in another order could change this text.
    EXPECT_NE(text.find("\nC_e2 e2_3 0 2.4999999999999998e-06\n"), std::string::npos) << text;
    // Entry 3 has no capacitors; entry 1 is derated at the rail.
    EXPECT_NE(text.find("no capacitors of this entry"), std::string::npos);
    // Folding a count of 0 into the values would divide by zero, so the entry gets a remark and no
    // elements.
    EXPECT_EQ(text.find("C_e3 "), std::string::npos);
    EXPECT_NE(text.find("* entry 1: GRM31 10u: 10 x (C 6.72727272727"), std::string::npos) << text;
    // Beyond ASCII becomes "?" in the comments.
    EXPECT_NE(text.find("bulk ?F"), std::string::npos);
    // The loss is a current proportional to the voltage, with the conductance 2 pi f C times the
    // loss tangent. At 1 MHz that is 6.283e6 * 8e-9 * 0.02, about 1 mS.
    EXPECT_NE(text.find("\nB_plane bank 0 I = V(bank) * 2 * pi * hertz * 8e-09 * 0.02\n"),
              std::string::npos);
    // With a load current of 1 A the voltage at load equals the impedance in ohms, which is why
    // the data file can simply store v(load).
    EXPECT_NE(text.find("\nI_load 0 load AC 1\n"), std::string::npos);
    EXPECT_NE(text.find("\n.ac dec 20 1e+06 1e+09\n"), std::string::npos);
    EXPECT_NE(text.find("\n.options noopac\n"), std::string::npos);
    EXPECT_NE(text.find("\nwrdata $inputdir/'board.z.txt' v(load)\nquit\n.endc\n.end\n"),
              std::string::npos);
}

TEST(SpiceDeck, RefusesWhatItCannotWrite) {
    const CapacitorBank bank = listBank();
    // Fails the test when called, so each refusal has to come before the first piece of text and
    // not halfway through a deck.
    const TextSink never = [](std::string_view) { FAIL() << "nothing is written"; };
    PowerNet shorted;
    // With 0 ohm and 0 H the regulator would be a dead short.
    shorted.vrm = regulator(0, 0);
    EXPECT_NE(writeSpiceDeck(applyNet(shorted, bank, 5), {}, "a.cir", {}, never)
                  .find("neither resistance nor inductance"),
              std::string::npos);
    // A count of 0 values takes no entry of the bank into the circuit.
    EXPECT_NE(writeSpiceDeck(applyNet({}, bank, 0), {}, "a.cir", {}, never).find("no capacitor"),
              std::string::npos);
    CapacitorBank broken = bank;
    // Entry 2 is among the five in use, so its bad value can't be passed over.
    broken.capacitance[2] = std::nan("");
    EXPECT_NE(writeSpiceDeck(applyNet({}, broken, 5), {}, "a.cir", {}, never).find("not a finite"),
              std::string::npos);

    // The folder is dropped and the last extension replaced. Neither the dot in "a.b" nor the
    // leading dot of ".hidden" begins an extension.
    EXPECT_EQ(spiceDataFileName("out/board.cir"), "board.z.txt");
    EXPECT_EQ(spiceDataFileName("deck"), "deck.z.txt");
    EXPECT_EQ(spiceDataFileName("a.b/.hidden"), ".hidden.z.txt");
    EXPECT_EQ(checkSpiceDeckName("ok name (2).cir"), "");
    // The wrdata line puts the data file's name in single quotes and uses "$" for a variable, so a
    // deck name with either character is refused.
    EXPECT_NE(checkSpiceDeckName("it's.cir").find("ngspice"), std::string::npos);
    EXPECT_NE(checkSpiceDeckName("a$b.cir").find("\"$\""), std::string::npos);
}

} // namespace
} // namespace bypass
