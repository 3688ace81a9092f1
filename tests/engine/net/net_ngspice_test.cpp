// The net's impedance against ngspice's AC analysis of the same circuit,
// written here as a SPICE deck from the test's own description of the net: a
// 1 A AC current into the load node, whose voltage is then the impedance.
// The plane's loss, a conductance w C tan(delta), is a resistor set anew for
// each frequency.
#include "engine/net/power_net.h"
#include "engine/sweep/bank_complex_impedance.h"

#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <sstream>

namespace bypass {
namespace {

using Complex = std::complex<double>;

// ESL and mounting inductance are kept apart because the bank takes the first and the net part the
// second. The deck adds them into one inductor.
struct Capacitor {
    int count;
    double c, esl, esr, mounting; // F, H, ohm, H
};

// An empty optional leaves that element out of both the deck and the net. Mind the order in the
// pairs: spreading is R, L here, while SpreadingModel takes the inductance first.
struct TestNet {
    const char* name;
    std::optional<std::pair<double, double>> vrm;       // R, L
    std::optional<std::pair<double, double>> plane;     // C, tan(delta)
    std::optional<std::pair<double, double>> spreading; // R, L
    std::vector<Capacitor> capacitors;
};

// Besides the full net, these cover absent elements and zero values: a regulator without
// inductance, a plane without loss, spreading without resistance and a part without mounting
// inductance.
const TestNet nets[] = {
    {"every element",
     {{1e-3, 3.2e-9}},
     {{3.8e-9, 0.02}},
     {{1e-4, 5e-11}},
     {{1, 10e-6, 0.8e-9, 5e-3, 0.8e-9}, {4, 100e-9, 0.4e-9, 20e-3, 0.5e-9}}},
    {"regulator and bank", {{5e-3, 20e-9}}, {}, {}, {{2, 47e-6, 1.2e-9, 3e-3, 0.3e-9}}},
    {"lossless plane and spreading",
     {},
     {{10e-9, 0.0}},
     {{0.0, 2e-10}},
     {{3, 1e-6, 0.5e-9, 10e-3, 0.0}, {1, 10e-9, 0.3e-9, 50e-3, 1e-9}}},
    {"three values, lossy plane",
     {{0.5e-3, 0.0}},
     {{1e-9, 0.05}},
     {},
     {{1, 220e-6, 3e-9, 10e-3, 1e-9},
      {2, 4.7e-6, 0.6e-9, 8e-3, 0.4e-9},
      {4, 10e-9, 0.25e-9, 0.1, 0.2e-9}}},
};

// Twenty points evenly spaced on a log scale over five decades. The factor moves them off the
// round values: the first is 101.37 kHz, the last 10.137 GHz.
std::vector<double> testFrequencies() {
    std::vector<double> frequencies;
    for (int i = 0; i < 20; ++i) {
        frequencies.push_back(1e5 * std::pow(10.0, 5.0 * i / 19.0) * 1.0137);
    }
    return frequencies;
}

// ngspice takes a 0 ohm resistor for 1 mohm: a zero resistance is a wire,
// a 0 V source.
std::string resistor(const std::string& name, const std::string& from, const std::string& to,
                     double ohms) {
    std::ostringstream line;
    line.precision(17);
    // SPICE tells the kind of element from the first letter of its name, so V or R in front of the
    // same name is enough to switch. The 17 digits let a double survive being written as text.
    line << (ohms == 0 ? "V" : "R") << name << " " << from << " " << to << " " << ohms << "\n";
    return line.str();
}

// Found by GoogleTest through the namespace of TestNet, so it must stay in it. Failure messages
// then show the net's name and not its raw bytes.
void PrintTo(const TestNet& net, std::ostream* out) {
    *out << net.name;
}

// Everything but the spreading hangs in parallel between the node top and ground. The spreading
// lies in series between load and top; without it top is simply the load node.
std::string deckFor(const TestNet& net, const std::vector<double>& frequencies) {
    std::ostringstream deck;
    deck.precision(17);
    // A SPICE deck's first line is its title and is not read as an element. The source runs from
    // ground to load, so the current enters the load node and the voltage there has the sign of
    // the impedance.
    deck << "* " << net.name << "\nI1 0 load AC 1\n";
    const char* top = "load";
    if (net.spreading) {
        deck << resistor("spread", "load", "s1", net.spreading->first) << "Lspread s1 top "
             << net.spreading->second << "\n";
        top = "top";
    }
    if (net.vrm) {
        deck << resistor("vrm", top, "v1", net.vrm->first) << "Lvrm v1 0 " << net.vrm->second
             << "\n";
    }
    if (net.plane) {
        deck << "Cplane " << top << " 0 " << net.plane->first << "\n";
        // The 1 ohm is only a placeholder, replaced before each analysis. A plane without loss
        // gets no resistor, since its value would be one divided by zero.
        if (net.plane->second > 0) {
            deck << "Rloss " << top << " 0 1\n";
        }
    }
    int branch = 0;
    for (const Capacitor& part : net.capacitors) {
        // Each capacitor of a part gets a branch of its own, so the count the net handles by
        // itself is checked against real parallel parts. branch runs on across the parts to keep
        // the node and element names unique.
        for (int k = 0; k < part.count; ++k) {
            ++branch;
            const std::string node = "b" + std::to_string(branch);
            // One branch in series: the resistor from top to b1a, the inductor on to b1b, the
            // capacitor from there to ground.
            deck << resistor(node, top, node + "a", part.esr) << "Lb" << branch << " b" << branch
                 << "a b" << branch << "b " << part.esl + part.mounting << "\n"
                 << "Cb" << branch << " b" << branch << "b 0 " << part.c << "\n";
        }
    }
    // Asks for 15 digits in the printed values, because the comparison needs more than six good
    // ones.
    deck << ".control\nset numdgt=15\n";
    for (double f : frequencies) {
        if (net.plane && net.plane->second > 0) {
            const double conductance =
                2 * std::numbers::pi * f * net.plane->first * net.plane->second;
            // Must come before the analysis it is meant for. With 3.8 nF and tan(delta) 0.02 at
            // 101.37 kHz, the conductance is 4.84e-5 S, a resistor of about 20.7 kohm.
            deck << "alter rloss = " << 1 / conductance << "\n";
        }
        // A sweep of a single point, start and stop being equal, so each frequency prints one real
        // and one imaginary line.
        deck << "ac lin 1 " << f << " " << f << "\nprint vr(load) vi(load)\n";
    }
    deck << ".endc\n.end\n";
    return deck.str();
}

// The impedances ngspice prints, in order.
std::vector<Complex> runNgspice(const std::filesystem::path& deck) {
    const std::string command = "/usr/bin/ngspice -b '" + deck.string() + "' 2>/dev/null";
    FILE* output = ::popen(command.c_str(), "r");
    std::vector<Complex> values;
    // If the command cannot be started the list stays empty, and the caller's check of its size
    // fails the test.
    if (output == nullptr) {
        return values;
    }
    char line[512];
    double real = 0;
    bool haveReal = false;
    while (std::fgets(line, sizeof line, output) != nullptr) {
        double value = 0;
        // Other output lines match neither pattern and are passed over. A value is stored only
        // when an imaginary part follows a real one, so a lost line makes the list too short
        // instead of mixing two frequencies.
        if (std::sscanf(line, "vr(load) = %lf", &value) == 1) {
            real = value;
            haveReal = true;
        } else if (haveReal && std::sscanf(line, "vi(load) = %lf", &value) == 1) {
            values.emplace_back(real, value);
            haveReal = false;
        }
    }
    ::pclose(output);
    return values;
}

// Builds the same circuit from the program's own types. Entries count from 1, each net part names
// the bank entry it belongs to, and the last number used is passed to applyNet as the count of
// entries.
NetCircuit circuitOf(const TestNet& test) {
    PowerNet net;
    if (test.vrm) {
        net.vrm = VrmModel{test.vrm->first, test.vrm->second, NetValueSource::Given, std::nullopt};
    }
    if (test.plane) {
        PlaneModel plane;
        plane.capacitanceFarads = test.plane->first;
        plane.lossTangent = test.plane->second;
        net.plane = plane;
    }
    if (test.spreading) {
        net.spreading = SpreadingModel{test.spreading->second, test.spreading->first};
    }
    CapacitorBank bank;
    int entry = 0;
    for (const Capacitor& part : test.capacitors) {
        ++entry;
        bank.capacitance[entry] = part.c;
        bank.inductance[entry] = part.esl;
        bank.resistance[entry] = part.esr;
        bank.count[entry] = part.count;
        NetPart netPart;
        netPart.entry = entry;
        netPart.mountingInductanceHenries = part.mounting;
        net.parts.push_back(netPart);
    }
    return applyNet(net, bank, entry);
}

class NetAgainstNgspice : public testing::TestWithParam<TestNet> {};

TEST_P(NetAgainstNgspice, AgreesToOnePartInAMillion) {
    if (!std::filesystem::exists("/usr/bin/ngspice")) {
        GTEST_SKIP() << "ngspice is not installed";
    }
    const TestNet& test = GetParam();
    const auto folder = makeScratchFolder("net_ngspice");
    const std::vector<double> frequencies = testFrequencies();
    writeFile(folder / "net.cir", deckFor(test, frequencies));
    const std::vector<Complex> spice = runNgspice(folder / "net.cir");
    // Stops the test here if a value is missing, because the loop below indexes both lists
    // together. The deck is printed so that it can be run by hand.
    ASSERT_EQ(spice.size(), frequencies.size()) << deckFor(test, frequencies);

    const NetCircuit circuit = circuitOf(test);
    // The same circuit is worked out two ways, directly by netImpedance and through the evaluator,
    // and each is held against ngspice.
    const BankImpedanceEvaluator sweepPath(circuit);
    for (size_t i = 0; i < frequencies.size(); ++i) {
        const double omega = 2 * std::numbers::pi * frequencies[i];
        const Complex expected = spice[i];
        const Complex direct = netImpedance(circuit, omega);
        // The tolerance is relative to the expected magnitude, so small impedances near a
        // resonance are held as tightly as large ones.
        EXPECT_LE(std::abs(direct - expected), 1e-6 * std::abs(expected))
            << test.name << " at " << frequencies[i] << " Hz: " << direct << " vs " << expected;
        const ComplexImpedance swept = sweepPath.at(omega);
        const Complex sweptZ(swept.realOhms, swept.imaginaryOhms);
        EXPECT_LE(std::abs(sweptZ - expected), 1e-6 * std::abs(expected))
            << test.name << " (sweep) at " << frequencies[i] << " Hz: " << sweptZ << " vs "
            << expected;
        // The magnitude is a field of its own in the result, so it is checked apart from the real
        // and imaginary parts.
        EXPECT_NEAR(swept.magnitudeOhms, std::abs(expected), 1e-6 * std::abs(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Nets, NetAgainstNgspice, testing::ValuesIn(nets),
                         [](const testing::TestParamInfo<TestNet>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // GoogleTest allows only letters, digits and underscores in these
                                 // names: "three values, lossy plane" becomes
                                 // three_values__lossy_plane. The cast is needed because isalnum
                                 // is undefined for negative values.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

} // namespace
} // namespace bypass
