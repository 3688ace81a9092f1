// libFuzzer target for the net file reader: any bytes must give either a
// refusal with a reason and a line inside the text, or a net whose every
// value lies in its range, which the model takes without a crash.
#include "engine/files/net_file.h"
#include "engine/net/power_net.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Aborts rather than asserts, so that a broken rule stops the fuzzer as a crash even in builds
// with NDEBUG.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool atLeastZero(double value) {
    return std::isfinite(value) && value >= 0;
}
bool aboveZero(double value) {
    return std::isfinite(value) && value > 0;
}

void checkFraction(const std::optional<double>& fraction) {
    // An absent fraction passes; NaN fails both comparisons and so aborts.
    check(!fraction || (*fraction >= 0 && *fraction < 1));
}

void checkTolerance(const bypass::ToleranceSpec& tolerance) {
    checkFraction(tolerance.capacitance);
    checkFraction(tolerance.esl);
    checkFraction(tolerance.esr);
    checkFraction(tolerance.mounting);
}

void checkNet(const bypass::PowerNet& net) {
    if (net.vrm) {
        check(atLeastZero(net.vrm->resistanceOhms) && atLeastZero(net.vrm->inductanceHenries));
        // Either value may be 0, but not both: that would be a source with no impedance at all.
        check(net.vrm->resistanceOhms > 0 || net.vrm->inductanceHenries > 0);
    }
    if (net.plane) {
        check(aboveZero(net.plane->capacitanceFarads) && atLeastZero(net.plane->lossTangent));
        check(!net.plane->firstCavityResonanceHz || aboveZero(*net.plane->firstCavityResonanceHz));
    }
    if (net.spreading) {
        check(atLeastZero(net.spreading->inductanceHenries));
        check(atLeastZero(net.spreading->resistanceOhms));
    }
    check(!net.mountingInductanceHenries || atLeastZero(*net.mountingInductanceHenries));
    check(!net.railVoltageVolts || atLeastZero(*net.railVoltageVolts));
    checkTolerance(net.tolerance);
    for (const bypass::NetPart& part : net.parts) {
        check(part.entry >= 1);
        check(!part.mountingInductanceHenries || atLeastZero(*part.mountingInductanceHenries));
        check(!part.cost || atLeastZero(*part.cost));
        // A bias curve may appear only when the net also gives a rail voltage.
        check(part.dcBias.empty() || net.railVoltageVolts.has_value());
        for (size_t i = 0; i < part.dcBias.size(); ++i) {
            check(atLeastZero(part.dcBias[i].first) && aboveZero(part.dcBias[i].second));
            // Strictly rising, so two points with the same first value fail as well.
            check(i == 0 || part.dcBias[i].first > part.dcBias[i - 1].first);
        }
        checkTolerance(part.tolerance);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    // Counts the last line even without a newline after it: two lines of text with one newline
    // between them give 2, and empty input gives 1.
    size_t lines = 1;
    for (char c : text) {
        lines += c == '\n';
    }
    const bypass::NetFileRead read = bypass::readNetText(text, "fuzz");
    if (!read.error.empty()) {
        check(!read.reason.empty());
        check(read.errorLine >= 0 && static_cast<size_t>(read.errorLine) <= lines);
        return 0;
    }
    checkNet(read.net);
    bypass::CapacitorBank bank;
    // Slot 1 is the only one filled here, matching the 1 passed to checkNetEntries and applyNet
    // below.
    bank.capacitance[1] = 1e-6;
    bank.inductance[1] = 1e-9;
    bank.resistance[1] = 0.01;
    bank.count[1] = 1;
    if (bypass::checkNetEntries(read.net, 1).empty()) {
        const bypass::NetCircuit circuit = bypass::applyNet(read.net, bank, 1);
        // Whatever the net does to the part's capacitance, it must stay finite and above 0.
        check(aboveZero(circuit.effectiveBank.capacitance[1]));
        // The impedance is discarded: these calls only have to return without crashing, and the
        // value itself is not checked.
        for (double omega : {1e3, 1e6, 1e9}) {
            (void)bypass::netImpedance(circuit, omega);
        }
    }
    return 0;
}
