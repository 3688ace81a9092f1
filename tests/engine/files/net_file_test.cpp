/*
 * Checks how a TOML net file, which describes the regulator, plane, spreading, mounting, rail and
 * single parts around a capacitor bank, becomes a PowerNet. readNetText takes the text and a name
 * to show in messages, readNetFile a path; both give a NetFileRead with the net or an error, split
 * into line, key and reason. Some values may be given outright or derived from others, and the net
 * records which. Entry numbers are compared with the size of a bank only afterwards, by
 * checkNetEntries.
 */
#include "engine/files/net_file.h"

#include "engine/files/net_quantity.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

namespace bypass {
namespace {

// The name serves the messages and net.fileName; no file of that name has to exist.
NetFileRead readText(std::string_view text) {
    return readNetText(text, "board.toml");
}

TEST(NetFile, ReadsEveryKeyOfTheExample) {
    const NetFileRead read = readText(R"(# a board
[vrm]
resistance_ohm = 0.001
inductance_h = 3.2e-9
[plane]
capacitance_f = 3.8e-9
relative_permittivity = 4.3
loss_tangent = 0.02
length_m = 0.1
width_m = 0.1
[spreading]
inductance_h = 5e-11
resistance_ohm = 0.0
[mounting]
inductance_h = 5e-10
[rail]
voltage_v = 3.3
[[part]]
entry = 2
mounting_inductance_h = 8e-10
dc_bias = [[0.0, 10e-6], [3.3, 7.5e-6], [6.0, 5.5e-6], [12.0, 2.7e-6]]
)");
    ASSERT_EQ(read.error, "");
    const PowerNet& net = read.net;
    EXPECT_EQ(net.fileName, "board.toml");
    // Regulator, plane and spreading are optional in the net, so the ASSERT lines have to come
    // before values are read through them.
    ASSERT_TRUE(net.vrm);
    EXPECT_EQ(net.vrm->resistanceOhms, 0.001);
    EXPECT_EQ(net.vrm->inductanceHenries, 3.2e-9);
    EXPECT_EQ(net.vrm->inductanceSource, NetValueSource::Given);
    ASSERT_TRUE(net.plane);
    EXPECT_EQ(net.plane->capacitanceFarads, 3.8e-9);
    EXPECT_EQ(net.plane->capacitanceSource, NetValueSource::Given);
    EXPECT_EQ(net.plane->lossTangent, 0.02);
    EXPECT_EQ(net.plane->relativePermittivity, 4.3);
    ASSERT_TRUE(net.plane->firstCavityResonanceHz);
    ASSERT_TRUE(net.spreading);
    EXPECT_EQ(net.spreading->inductanceHenries, 5e-11);
    EXPECT_EQ(net.spreading->resistanceOhms, 0.0);
    EXPECT_EQ(net.mountingInductanceHenries, 5e-10);
    EXPECT_EQ(net.railVoltageVolts, 3.3);
    ASSERT_EQ(net.parts.size(), 1u);
    const NetPart& part = net.parts[0];
    EXPECT_EQ(part.entry, 2);
    EXPECT_EQ(part.line, 18);
    EXPECT_EQ(part.mountingInductanceHenries, 8e-10);
    const std::vector<std::pair<double, double>> curve{
        {0.0, 10e-6}, {3.3, 7.5e-6}, {6.0, 5.5e-6}, {12.0, 2.7e-6}};
    EXPECT_EQ(part.dcBias, curve);
    EXPECT_FALSE(net.empty());
}

// Values worked by hand, with the constants e0 = 8.8541878128e-12 F/m and
// c = 299792458 m/s.
TEST(NetFile, DerivesThePlaneCapacitanceTheCavityResonanceAndTheRegulatorInductance) {
    // Three values are left to derive: the capacitance from area, thickness and permittivity, the
    // resonance as c / (2 sqrt(er) x side), with sqrt(4.3) = 2.07364, and the inductance as R / (2
    // pi f).
    const NetFileRead read = readText(R"(
[plane]
area_m2 = 0.01           # 100 cm2
thickness_m = 0.0001     # 0.1 mm
relative_permittivity = 4.3
length_m = 0.1
width_m = 0.1
[vrm]
resistance_ohm = 0.001
bandwidth_hz = 50e3
)");
    ASSERT_EQ(read.error, "");
    const PlaneModel& plane = *read.net.plane;
    // 8.8541878128e-12 x 4.3 x 0.01 / 0.0001 = 3.8073e-9 F.
    EXPECT_NEAR(plane.capacitanceFarads, 3.8073e-9, 0.00005e-9);
    EXPECT_EQ(plane.capacitanceSource, NetValueSource::FromGeometry);
    // 299792458 / (2 x 2.07364 x 0.1) = 722.86 MHz.
    EXPECT_NEAR(*plane.firstCavityResonanceHz, 722.86e6, 0.01e6);
    // 0.001 / (2 pi 50000) = 3.1831 nH.
    EXPECT_NEAR(read.net.vrm->inductanceHenries, 3.1831e-9, 0.00005e-9);
    // The source keeps a derived inductance apart from a given one, and the bandwidth stays in the
    // net, which lets the writer put out bandwidth_hz again.
    EXPECT_EQ(read.net.vrm->inductanceSource, NetValueSource::FromBandwidth);
    EXPECT_EQ(read.net.vrm->bandwidthHz, 50e3);
}

TEST(NetFile, TheCavityResonanceTakesTheLongerSide) {
    // The width is the longer side here, so a reader that just took the length would fail: 0.05 m
    // would give 1498.96 MHz. With a permittivity of 4 the root is 2.
    const NetFileRead read = readText("[plane]\ncapacitance_f = 1e-9\nrelative_permittivity = 4\n"
                                      "length_m = 0.05\nwidth_m = 0.15\n");
    ASSERT_EQ(read.error, "");
    // 299792458 / (2 x 2 x 0.15) = 499.654 MHz.
    EXPECT_NEAR(*read.net.plane->firstCavityResonanceHz, 499.654e6, 0.001e6);
}

TEST(NetFile, QuantitiesMayBeStringsWithTheirUnit) {
    const NetFileRead read = readText(R"(
[vrm]
resistance_ohm = "1 mohm"
inductance_h = "3.2 nH"
[plane]
area_m2 = "100 cm2"
thickness_m = "0.1mm"
relative_permittivity = 4.3
[rail]
voltage_v = "3.3 V"
[[part]]
entry = 1
dc_bias = [["0 V", "10 uF"], [3.3, "7.5 µF"]]
)");
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.net.vrm->resistanceOhms, 1e-3);
    EXPECT_EQ(read.net.vrm->inductanceHenries, 3.2e-9);
    // The prefix of a squared unit counts twice: 1 cm2 is 1e-4 m2, so 100 cm2 is 0.01 m2.
    EXPECT_EQ(*read.net.plane->areaSquareMetres, 0.01);
    EXPECT_EQ(*read.net.plane->thicknessMetres, 1e-4);
    EXPECT_EQ(read.net.railVoltageVolts, 3.3);
    const std::vector<std::pair<double, double>> curve{{0, 10e-6}, {3.3, 7.5e-6}};
    EXPECT_EQ(read.net.parts[0].dcBias, curve);
}

TEST(NetQuantity, ReadsThePrefixIntoTheExponent) {
    // Equality is exact because the prefix goes into the decimal exponent: 3.2e3 pH has 3 - 12 =
    // -9 and reads as 3.2e-9. Multiplying 3.2 by a rounded 1e-9 afterwards could miss the nearest
    // double.
    EXPECT_EQ(readNetQuantity("3.2 nH", NetUnit::Henry), 3.2e-9);
    EXPECT_EQ(readNetQuantity("3.2e3 pH", NetUnit::Henry), 3.2e-9);
    EXPECT_EQ(readNetQuantity("50kHz", NetUnit::Hertz), 50e3);
    EXPECT_EQ(readNetQuantity("2 \xCE\xA9", NetUnit::Ohm), 2.0);
    EXPECT_EQ(readNetQuantity("1 mm2", NetUnit::SquareMetre), 1e-6);
    EXPECT_EQ(readNetQuantity("-4 V", NetUnit::Volt), -4.0);
    EXPECT_EQ(readNetQuantity("7 H", NetUnit::Henry), 7.0);
    // Refused are another unit, a missing number, an unknown prefix, an exponent without digits,
    // blanks at either end, and values that are infinite or overflow a double, as 1e999 does.
    // Centi is taken for areas but not for henries.
    for (const char* refused : {"3.2 nF", "nH", "3.2 xH", "3.2 cH", "1e H", "3.2 nH ", " 3 H",
                                "inf H", "1e999 H", "", "3..2 H"}) {
        EXPECT_EQ(readNetQuantity(refused, NetUnit::Henry), std::nullopt) << refused;
    }
}

TEST(NetFile, ToleranceCostAndDistribution) {
    // The two parts show both TOML spellings: an inline table, and [part.tolerance], which belongs
    // to the latest [[part]]. empty() is true at the end although two parts are present, so it
    // does not tell whether there are parts.
    const NetFileRead read = readText(R"(
[tolerance]
capacitance = 0.1
esl = 0.05
esr = 0.2
mounting = 0
distribution = "normal"
[[part]]
entry = 1
cost = 0.12
tolerance = { capacitance = 0.2 }
[[part]]
entry = 3
cost = 2
[part.tolerance]
esr = 0.5
mounting = 0.25
)");
    ASSERT_EQ(read.error, "");
    const PowerNet& net = read.net;
    EXPECT_EQ(net.tolerance.capacitance, 0.1);
    EXPECT_EQ(net.tolerance.esl, 0.05);
    EXPECT_EQ(net.tolerance.esr, 0.2);
    EXPECT_EQ(net.tolerance.mounting, 0.0);
    EXPECT_EQ(net.distribution, ToleranceDistribution::Normal);
    ASSERT_EQ(net.parts.size(), 2u);
    EXPECT_EQ(net.parts[0].cost, 0.12);
    EXPECT_EQ(net.parts[0].tolerance.capacitance, 0.2);
    // The net's own esr of 0.2 is not copied into the part: what a part leaves out stays unset,
    // which differs from a given 0.
    EXPECT_EQ(net.parts[0].tolerance.esr, std::nullopt);
    EXPECT_EQ(net.parts[1].cost, 2.0);
    EXPECT_EQ(net.parts[1].tolerance.esr, 0.5);
    EXPECT_EQ(net.parts[1].tolerance.mounting, 0.25);
    EXPECT_EQ(net.parts[1].tolerance.capacitance, std::nullopt);
    // Costs and tolerances change no impedance.
    EXPECT_TRUE(net.empty());
}

TEST(NetFile, NothingButCommentsIsAnEmptyNet) {
    // A TOML document without any key is valid, so the reader gives back an unset net and no
    // error.
    for (const char* text : {"", "# nothing here\n\n   # at all\r\n"}) {
        const NetFileRead read = readText(text);
        ASSERT_EQ(read.error, "") << text;
        EXPECT_TRUE(read.net.empty());
        EXPECT_FALSE(read.net.vrm || read.net.plane || read.net.spreading);
        EXPECT_TRUE(read.net.parts.empty());
    }
}

struct BadNet {
    const char* what;
    const char* text;
    // Counted from 1. Usually the line of the key itself; where a needed key is missing it can be
    // the table's line, and for an entry used twice it is the second [[part]].
    int line;
    // Table and key joined by a dot, or one name alone; empty when the text is not TOML. It must
    // not be null, since the test reads its first character.
    const char* key;
    const char* reason; // a part of the reason
};

class NetFileRefuses : public testing::TestWithParam<BadNet> {};

TEST_P(NetFileRefuses, NamingTheLineAndTheKey) {
    const BadNet& bad = GetParam();
    const NetFileRead read = readText(bad.text);
    ASSERT_NE(read.error, "") << bad.what;
    EXPECT_EQ(read.errorLine, bad.line) << read.error;
    EXPECT_EQ(read.key, bad.key) << read.error;
    EXPECT_NE(read.reason.find(bad.reason), std::string::npos) << read.error;
    // The full message is put together again from file, line, key where there is one, and reason,
    // so the separate fields and the text a user sees can't drift apart.
    std::string expected =
        "Error in net file \"board.toml\", line " + std::to_string(bad.line) + ": ";
    if (*bad.key != '\0') {
        expected += "key \"" + std::string(bad.key) + "\": ";
    }
    EXPECT_EQ(read.error, expected + read.reason);
}

const BadNet badNets[] = {
    {"not TOML", "[vrm]\nresistance_ohm = [\n", 2, "", "not TOML"},
    {"not TOML either", "just words\n", 1, "", "not TOML"},
    {"unknown table", "# x\n[vrn]\nresistance_ohm = 1\n", 2, "vrn", "unknown table"},
    {"unknown key", "[vrm]\nresistance_ohm = 1\ninductanse_h = 1e-9\n", 3, "vrm.inductanse_h",
     "unknown key"},
    {"unknown top-level key", "voltage_v = 3.3\n", 1, "voltage_v", "unknown key"},
    {"first unknown key in the file's order", "[plane]\nzz = 1\naa = 2\n", 2, "plane.zz",
     "unknown key"},
    {"negative", "[vrm]\nresistance_ohm = -0.001\n", 2, "vrm.resistance_ohm", "negative"},
    {"negative mounting", "[mounting]\ninductance_h = -1e-9\n", 2, "mounting.inductance_h",
     "negative"},
    {"negative rail", "[rail]\nvoltage_v = -3.3\n", 2, "rail.voltage_v", "negative"},
    {"zero plane", "[plane]\ncapacitance_f = 0\n", 2, "plane.capacitance_f", "above 0"},
    {"infinite", "[spreading]\ninductance_h = inf\n", 2, "spreading.inductance_h", "finite"},
    {"not a number", "[spreading]\ninductance_h = nan\n", 2, "spreading.inductance_h", "finite"},
    {"a boolean", "[vrm]\nresistance_ohm = true\n", 2, "vrm.resistance_ohm", "must be a number"},
    {"a word", "[vrm]\nresistance_ohm = \"low\"\n", 2, "vrm.resistance_ohm", "not a number"},
    {"the wrong unit", "[vrm]\ninductance_h = \"3 nF\"\n", 2, "vrm.inductance_h",
     "not a number in H"},
    {"L and bandwidth", "[vrm]\nresistance_ohm = 1e-3\ninductance_h = 1e-9\nbandwidth_hz = 5e4\n",
     4, "vrm.bandwidth_hz", "not both"},
    {"bandwidth without R", "[vrm]\nbandwidth_hz = 5e4\n", 2, "vrm.bandwidth_hz",
     "resistance_ohm above 0"},
    {"zero bandwidth", "[vrm]\nresistance_ohm = 1\nbandwidth_hz = 0\n", 3, "vrm.bandwidth_hz",
     "above 0"},
    {"empty regulator", "\n[vrm]\n", 2, "vrm", "needs resistance_ohm"},
    {"shorting regulator", "[vrm]\nresistance_ohm = 0\ninductance_h = 0\n", 1, "vrm", "both 0"},
    {"C and geometry", "[plane]\ncapacitance_f = 1e-9\narea_m2 = 0.01\nthickness_m = 1e-4\n", 3,
     "plane.area_m2", "not both"},
    {"empty plane", "[plane]\nloss_tangent = 0.02\n", 1, "plane", "needs capacitance_f"},
    {"area alone", "[plane]\narea_m2 = 0.01\nrelative_permittivity = 4.3\n", 2, "plane.area_m2",
     "needs thickness_m"},
    {"no permittivity", "[plane]\narea_m2 = 0.01\nthickness_m = 1e-4\n", 2, "plane.area_m2",
     "needs relative_permittivity"},
    {"permittivity below 1", "[plane]\ncapacitance_f = 1e-9\nrelative_permittivity = 0.5\n", 3,
     "plane.relative_permittivity", "1 or more"},
    {"length alone", "[plane]\ncapacitance_f = 1e-9\nrelative_permittivity = 4\nlength_m = 0.1\n",
     4, "plane.length_m", "needs width_m"},
    {"sides without er", "[plane]\ncapacitance_f = 1e-9\nlength_m = 0.1\nwidth_m = 0.1\n", 3,
     "plane.length_m", "relative_permittivity"},
    {"not a table", "vrm = 3\n", 1, "vrm", "must be a table"},
    {"part not tables", "part = 3\n", 1, "part", "[[part]]"},
    {"part without entry", "[[part]]\ncost = 1\n", 1, "part.entry", "needs the entry"},
    {"entry 0", "[[part]]\nentry = 0\n", 2, "part.entry", "1 or more"},
    {"fractional entry", "[[part]]\nentry = 1.5\n", 2, "part.entry", "whole number"},
    {"entry twice", "[[part]]\nentry = 2\n[[part]]\nentry = 2\n", 3, "part.entry",
     "already changed by the [[part]] on line 1"},
    {"unknown part key", "[[part]]\nentry = 1\nmounting_h = 1e-9\n", 3, "part.mounting_h",
     "unknown key"},
    {"curve falling",
     "[rail]\nvoltage_v = 3\n[[part]]\nentry = 1\ndc_bias = [[3, 1e-6], [1, 2e-6]]\n", 5,
     "part.dc_bias", "rising voltage order"},
    {"curve flat in volts",
     "[rail]\nvoltage_v = 3\n[[part]]\nentry = 1\ndc_bias = [[1, 1e-6], [1, 2e-6]]\n", 5,
     "part.dc_bias", "rising voltage order"},
    {"curve zero C", "[rail]\nvoltage_v = 3\n[[part]]\nentry = 1\ndc_bias = [[0, 1e-6], [5, 0]]\n",
     5, "part.dc_bias", "capacitance must be above 0"},
    {"curve negative V", "[rail]\nvoltage_v = 3\n[[part]]\nentry = 1\ndc_bias = [[-1, 1e-6]]\n", 5,
     "part.dc_bias", "voltage must not be negative"},
    {"curve point not a pair",
     "[rail]\nvoltage_v = 3\n[[part]]\nentry = 1\ndc_bias = [[0, 1e-6, 2]]\n", 5, "part.dc_bias",
     "[volts, farads]"},
    {"curve empty", "[rail]\nvoltage_v = 3\n[[part]]\nentry = 1\ndc_bias = []\n", 5, "part.dc_bias",
     "no point"},
    {"curve without rail", "[[part]]\nentry = 1\ndc_bias = [[0, 1e-6]]\n", 1, "part.dc_bias",
     "needs [rail] voltage_v"},
    {"tolerance 1", "[tolerance]\ncapacitance = 1.0\n", 2, "tolerance.capacitance", "fraction"},
    {"tolerance negative", "[[part]]\nentry = 1\ntolerance = { esl = -0.1 }\n", 3,
     "part.tolerance.esl", "fraction"},
    {"tolerance typo", "[[part]]\nentry = 1\n[part.tolerance]\ncapacitanse = 0.1\n", 4,
     "part.tolerance.capacitanse", "unknown key"},
    {"distribution", "[tolerance]\ndistribution = \"gauss\"\n", 2, "tolerance.distribution",
     "\"uniform\" or \"normal\""},
    {"negative cost", "[[part]]\nentry = 1\ncost = -1\n", 3, "part.cost", "negative"},
    {"duplicate key", "[vrm]\nresistance_ohm = 1\nresistance_ohm = 2\n", 3, "", "not TOML"},
};

// Without a name function the cases are numbered from 0 by their place in the table, so a row put
// in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(BadInput, NetFileRefuses, testing::ValuesIn(badNets));

TEST(NetFile, EntriesOutsideTheBankAreRefusedWithTheirLine) {
    const NetFileRead read = readText("[[part]]\nentry = 1\n\n[[part]]\nentry = 3\n");
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(checkNetEntries(read.net, 3), "");
    EXPECT_EQ(checkNetEntries(read.net, 2),
              "Error in net file \"board.toml\", line 4: key \"part.entry\": entry 3 is outside "
              "the bank, which has 2 entries");
}

TEST(NetFile, ReadsARegularFileAndRefusesAnythingElse) {
    const auto folder = makeScratchFolder("net_file");
    const std::string good = (folder / "board.toml").string();
    writeFile(good, "[spreading]\ninductance_h = 5e-11\n");
    const NetFileRead read = readNetFile(good);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.net.fileName, good);
    EXPECT_EQ(read.net.spreading->inductanceHenries, 5e-11);

    // No text was read from the folder, so the message names neither line nor key.
    const NetFileRead folderRead = readNetFile(folder.string());
    EXPECT_EQ(folderRead.error, "Error in net file \"" + folder.string() +
                                    "\": it is a directory, not a regular file");
    // Opening a FIFO for reading normally waits for a writer, and none comes here: a reader that
    // opened it that way would hang the test.
    const std::string fifo = (folder / "pipe.toml").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readNetFile(fifo).reason, "it is a FIFO, not a regular file");
    const NetFileRead missing = readNetFile((folder / "none.toml").string());
    EXPECT_EQ(missing.reason, "No such file or directory");
}

TEST(NetFile, EscapesTheNameAndStopsAtItsSizeLimit) {
    const auto folder = makeScratchFolder("net_file");
    // A line break is allowed in a POSIX file name. The message has to show it as a backslash and
    // an n to stay on one line.
    const std::string odd = (folder / "a\nb.toml").string();
    writeFile(odd, "[vrm]\nresistance_ohm = -1\n");
    const NetFileRead read = readNetFile(odd);
    EXPECT_EQ(read.error.find('\n'), std::string::npos);
    EXPECT_NE(read.error.find("a\\nb.toml\", line 2"), std::string::npos) << read.error;

    const std::string large = (folder / "large.toml").string();
    // A text of nothing but # is one long comment and valid TOML, so only its size can be the
    // reason for the refusal.
    writeFile(large, std::string(netFileMaxBytes + 10, '#'));
    EXPECT_EQ(readNetFile(large).reason, "it is larger than 1 MiB");
}

TEST(NetFile, ReadsAFileLongerThanOneBuffer) {
    const auto folder = makeScratchFolder("net_file");
    const std::string file = (folder / "long.toml").string();
    std::string text;
    // 5000 lines of 67 bytes make 335000 bytes, well under the 1 MiB limit. The rail comes last,
    // so its value shows that the reading went on to the end.
    for (int i = 0; i < 5000; ++i) {
        text += "# a comment line to carry the table past the reader's first buffer\n";
    }
    text += "[rail]\nvoltage_v = 1.8\n";
    writeFile(file, text);
    const NetFileRead read = readNetFile(file);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.net.railVoltageVolts, 1.8);
}

TEST(NetFile, TheExampleReads) {
    // The macro has to be a string literal, as it is joined with the file name at compile time.
    // Changing these values in the example needs a change here too.
    const NetFileRead read = readNetFile(BYPASSCALC_EXAMPLES_DIR "/board-net.toml");
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.net.vrm->inductanceSource, NetValueSource::FromBandwidth);
    EXPECT_EQ(read.net.plane->capacitanceSource, NetValueSource::FromGeometry);
    EXPECT_EQ(read.net.mountingInductanceHenries, 0.5e-9);
    ASSERT_EQ(read.net.parts.size(), 1u);
    EXPECT_EQ(read.net.parts[0].entry, 2);
    EXPECT_EQ(checkNetEntries(read.net, 2), "");
}

} // namespace
} // namespace bypass
