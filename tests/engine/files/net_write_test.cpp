/*
 * Checks that a PowerNet written as TOML reads back to the same values. netFileText turns the net
 * into text and saveNetFile puts it on disk; readNetText and readNetFile bring it back. Numbers
 * are compared without a tolerance, so they must be written with enough digits to give the same
 * double.
 */
#include "engine/files/net_write.h"

#include "engine/files/net_file.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bypass {
namespace {

NetFileRead readText(std::string_view text) {
    return readNetText(text, "board.toml");
}

// Nets as users write them: each must read back, after writing, to the same
// values, bit for bit.
const char* const writtenNets[] = {
    "",
    "[vrm]\nresistance_ohm = 0.001\ninductance_h = 3.2e-9\n",
    "[vrm]\nresistance_ohm = 0.001\nbandwidth_hz = 50e3\n",
    "[plane]\narea_m2 = \"100 cm2\"\nthickness_m = \"0.1 mm\"\nrelative_permittivity = 4.3\n"
    "loss_tangent = 0.02\nlength_m = 0.1\nwidth_m = 0.07\n",
    "[plane]\ncapacitance_f = 3.8e-9\n[spreading]\ninductance_h = 5e-11\n"
    "[mounting]\ninductance_h = 5e-10\n[rail]\nvoltage_v = 3.3\n"
    "[[part]]\nentry = 2\nmounting_inductance_h = 8e-10\n"
    "dc_bias = [[0.0, 10e-6], [3.3, 7.5e-6], [6.0, 5.5e-6], [12.0, 2.7e-6]]\ncost = 0.12\n"
    "[part.tolerance]\ncapacitance = 0.2\n"
    "[[part]]\nentry = 1\ncost = 3\n",
    "[tolerance]\ncapacitance = 0.1\nesl = 0.05\ndistribution = \"normal\"\n",
};

class NetWriteTest : public testing::TestWithParam<const char*> {};

TEST_P(NetWriteTest, ReadsBackToTheSameNet) {
    const NetFileRead first = readText(GetParam());
    ASSERT_EQ(first.error, "");
    const std::string written = netFileText(first.net);
    const NetFileRead second = readText(written);
    ASSERT_EQ(second.error, "") << written;
    // Two equal texts show that writing has settled, and they cover keys not compared below. A key
    // the writer left out would be missing from both, which is why values are also compared with
    // the first net.
    EXPECT_EQ(netFileText(second.net), written);
    EXPECT_EQ(second.net.empty(), first.net.empty());
    if (first.net.vrm) {
        ASSERT_TRUE(second.net.vrm);
        EXPECT_EQ(second.net.vrm->inductanceHenries, first.net.vrm->inductanceHenries);
        EXPECT_EQ(second.net.vrm->inductanceSource, first.net.vrm->inductanceSource);
    }
    if (first.net.plane) {
        ASSERT_TRUE(second.net.plane);
        EXPECT_EQ(second.net.plane->capacitanceFarads, first.net.plane->capacitanceFarads);
        EXPECT_EQ(second.net.plane->firstCavityResonanceHz,
                  first.net.plane->firstCavityResonanceHz);
    }
    // The loop indexes both vectors with one counter, so their sizes have to match first.
    ASSERT_EQ(second.net.parts.size(), first.net.parts.size());
    for (size_t i = 0; i < first.net.parts.size(); ++i) {
        EXPECT_EQ(second.net.parts[i].entry, first.net.parts[i].entry);
        EXPECT_EQ(second.net.parts[i].dcBias, first.net.parts[i].dcBias);
        EXPECT_EQ(second.net.parts[i].cost, first.net.parts[i].cost);
        EXPECT_EQ(second.net.parts[i].tolerance.capacitance,
                  first.net.parts[i].tolerance.capacitance);
    }
}

INSTANTIATE_TEST_SUITE_P(Nets, NetWriteTest, testing::ValuesIn(writtenNets));

TEST(NetWrite, WritesTheGivenFormOfDerivedValues) {
    // The net holds a derived inductance of about 3.1831 nH, but the writer puts out bandwidth_hz,
    // from which it came, and reading derives it again. 50e3 is written as 50000.0, whose point
    // keeps it a TOML float.
    const NetFileRead read = readText("[vrm]\nresistance_ohm = 0.001\nbandwidth_hz = 50e3\n");
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(netFileText(read.net),
              "# The power net around the capacitor bank (bypasscalc net file).\n\n"
              "[vrm]\nresistance_ohm = 0.001\nbandwidth_hz = 50000.0\n");
}

TEST(NetWrite, SavesThroughTheSafeWriterAndRefusesAFolder) {
    const std::filesystem::path folder = makeScratchFolder("bypass_net_write");
    const NetFileRead read = readText("[mounting]\ninductance_h = 5e-10\n");
    const std::string target = (folder / "board.toml").string();
    // saveNetFile returns a problem or nothing, so false means the save succeeded.
    ASSERT_FALSE(saveNetFile(read.net, target));
    const NetFileRead back = readNetFile(target);
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(back.net.mountingInductanceHenries, 5e-10);

    // A folder already bears the target's name here. The save has to be refused and the folder
    // left in place.
    std::filesystem::create_directory(folder / "sub.toml");
    const std::optional<FileProblem> refused =
        saveNetFile(read.net, (folder / "sub.toml").string());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->action, "Cannot create net file");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "sub.toml"));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace bypass
