// The net as a SPICE deck for ngspice's transient analysis, written from the
// circuit's values alone: the VRM from the rail (0 V: the deck works in
// deviations) through R and L to the bank's node, the plane from it to
// ground, each branch of n parts as one R / n, L / n, n C in series, the
// spreading R and L to the load, and the load as a current source drawing
// a piecewise-linear current.
#pragma once

#include "tests/engine/transient/transient_nets.h"
#include "tests/scratch_folder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bypass {

struct SpiceSample {
    double time;
    double droop; // -v(load)
};

inline std::string spiceNumber(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// `load` is the load current's corners (time, amperes); the analysis runs to
// `stop` with steps of at most `maximumStep`.
inline std::string spiceDeck(const TestNet& net, const std::vector<std::pair<double, double>>& load,
                             double stop, double maximumStep, const std::string& output,
                             bool tight = true) {
    std::ostringstream deck;
    deck << "bypass net transient\n";
    deck << "vrail rail 0 dc 0\n";
    deck << "rvrm rail vrm1 " << spiceNumber(net.vrmResistance) << "\n";
    deck << "lvrm vrm1 node " << spiceNumber(net.vrmInductance) << "\n";
    if (net.planeCapacitance) {
        deck << "cplane node 0 " << spiceNumber(*net.planeCapacitance) << "\n";
    }
    for (size_t i = 0; i < net.parts.size(); ++i) {
        const TestPart& part = net.parts[i];
        const std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
        deck << "r" << i << " node " << a << " " << spiceNumber(part.resistance / part.count)
             << "\n";
        deck << "l" << i << " " << a << " " << b << " " << spiceNumber(part.inductance / part.count)
             << "\n";
        deck << "c" << i << " " << b << " 0 " << spiceNumber(part.capacitance * part.count)
             << " ic=0\n";
    }
    const double spreadR = net.spreading ? net.spreading->resistanceOhms : 0;
    const double spreadL = net.spreading ? net.spreading->inductanceHenries : 0;
    deck << "rspread node mid " << spiceNumber(spreadR > 0 ? spreadR : 1e-12) << "\n";
    if (spreadL > 0) {
        deck << "lspread mid load " << spiceNumber(spreadL) << "\n";
    } else {
        deck << "vspread mid load dc 0\n";
    }
    deck << "iload load 0 pwl(";
    for (const auto& [t, amps] : load) {
        deck << " " << spiceNumber(t) << " " << spiceNumber(amps);
    }
    deck << " )\n";
    deck << (tight ? ".options reltol=1e-7 abstol=1e-15 vntol=1e-12 chgtol=1e-22 method=trap\n"
                   : ".options reltol=1e-6 abstol=1e-12 vntol=1e-9 method=trap\n");
    deck << ".control\nset wr_singlescale\nset wr_vecnames\noption numdgt=15\n";
    deck << "tran " << spiceNumber(maximumStep) << " " << spiceNumber(stop) << " 0 "
         << spiceNumber(maximumStep) << " uic\n";
    deck << "wrdata " << output << " -v(load)\n.endc\n.end\n";
    return deck.str();
}

// Runs ngspice on the deck in `folder`; the samples it wrote, or none.
inline std::vector<SpiceSample> runSpice(const std::filesystem::path& folder,
                                         const std::string& deck) {
    const std::filesystem::path deckFile = folder / "net.cir";
    writeFile(deckFile, deck);
    const std::string command =
        "cd '" + folder.string() + "' && timeout 300 ngspice -b net.cir > ngspice.log 2>&1";
    // ngspice's status says nothing of the analysis (no .plot gives 1); the
    // data file does.
    (void)std::system(command.c_str());
    std::ifstream data(folder / "droop.txt");
    std::vector<SpiceSample> samples;
    std::string line;
    std::getline(data, line); // the vector names
    double t = 0, v = 0;
    while (data >> t >> v) {
        samples.push_back({t, v});
    }
    return samples;
}

} // namespace bypass
