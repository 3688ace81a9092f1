/*
 * Turns a PowerNet into TOML text and saves it. netFileText starts with a heading comment and
 * appends a table for each thing the net holds, then the parts; the helpers append to one shared
 * string, so the order of calls is the order in the file. Floating-point values go through
 * numberText, which keeps them exact. saveNetFile builds the whole text in memory before it hands
 * it to OutputFile.
 */
#include "engine/files/net_write.h"

#include "engine/files/output_file.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace bypass {

namespace {

// The shortest decimal text that reads back to the same double; always with
// a '.' or an exponent, so that TOML reads it as a float.
std::string numberText(double value) {
    // The longest text to_chars gives here has 24 characters, as in -1.7976931348623157e+308, so
    // the buffer always suffices and the error code needs no check.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // 100000 comes out as 1e+05 and stays so; 2 becomes 2.0, since TOML reads a bare 2 as an
    // integer. The n in the list catches inf and nan, which TOML takes as they are.
    if (text.find_first_of(".eEn") == std::string::npos) {
        text += ".0";
    }
    return text;
}

void addKey(std::string& text, const char* key, double value) {
    text += key;
    text += " = ";
    text += numberText(value);
    text += '\n';
}

// An empty optional writes no line, so an absent value stays distinct from a zero.
void addKey(std::string& text, const char* key, const std::optional<double>& value) {
    if (value) {
        addKey(text, key, *value);
    }
}

void addTolerances(std::string& text, const ToleranceSpec& tolerance) {
    addKey(text, "capacitance", tolerance.capacitance);
    addKey(text, "esl", tolerance.esl);
    addKey(text, "esr", tolerance.esr);
    addKey(text, "mounting", tolerance.mounting);
}

bool stated(const ToleranceSpec& tolerance) {
    return tolerance.capacitance || tolerance.esl || tolerance.esr || tolerance.mounting;
}

void addVrm(std::string& text, const VrmModel& vrm) {
    text += "[vrm]\n";
    addKey(text, "resistance_ohm", vrm.resistanceOhms);
    // Exactly one of the two keys is written; without a stored bandwidth the inductance serves.
    if (vrm.inductanceSource == NetValueSource::FromBandwidth && vrm.bandwidthHz) {
        addKey(text, "bandwidth_hz", *vrm.bandwidthHz);
    } else {
        addKey(text, "inductance_h", vrm.inductanceHenries);
    }
}

void addPlane(std::string& text, const PlaneModel& plane) {
    text += "[plane]\n";
    // The geometry needs both measures; if either is missing, the capacitance is written instead.
    if (plane.capacitanceSource == NetValueSource::FromGeometry && plane.areaSquareMetres &&
        plane.thicknessMetres) {
        addKey(text, "area_m2", *plane.areaSquareMetres);
        addKey(text, "thickness_m", *plane.thicknessMetres);
    } else {
        addKey(text, "capacitance_f", plane.capacitanceFarads);
    }
    addKey(text, "relative_permittivity", plane.relativePermittivity);
    addKey(text, "loss_tangent", plane.lossTangent);
    addKey(text, "length_m", plane.lengthMetres);
    addKey(text, "width_m", plane.widthMetres);
}

void addPart(std::string& text, const NetPart& part) {
    text += "\n[[part]]\nentry = " + std::to_string(part.entry) + "\n";
    addKey(text, "mounting_inductance_h", part.mountingInductanceHenries);
    if (!part.dcBias.empty()) {
        // The pairs become an array of arrays: (0, 1e-05) and (5, 8e-06) give [[0.0, 1e-05], [5.0,
        // 8e-06]].
        text += "dc_bias = [";
        for (size_t i = 0; i < part.dcBias.size(); ++i) {
            text += i == 0 ? "[" : ", [";
            text +=
                numberText(part.dcBias[i].first) + ", " + numberText(part.dcBias[i].second) + "]";
        }
        text += "]\n";
    }
    addKey(text, "cost", part.cost);
    // This must stay last: in TOML, keys after a table header belong to that table, so a cost
    // written below it would land in the tolerance. The header itself attaches to the latest
    // [[part]].
    if (stated(part.tolerance)) {
        text += "[part.tolerance]\n";
        addTolerances(text, part.tolerance);
    }
}

} // namespace

std::string netNumberText(double value) {
    return numberText(value);
}

std::string netFileText(const PowerNet& net) {
    std::string text = "# The power net around the capacitor bank (bypasscalc net file).\n";
    const auto section = [&text] {
        if (!text.empty() && text.back() == '\n') {
            text += '\n';
        }
    };
    if (net.vrm) {
        section();
        addVrm(text, *net.vrm);
    }
    if (net.plane) {
        section();
        addPlane(text, *net.plane);
    }
    if (net.spreading) {
        section();
        text += "[spreading]\n";
        addKey(text, "inductance_h", net.spreading->inductanceHenries);
        addKey(text, "resistance_ohm", net.spreading->resistanceOhms);
    }
    if (net.mountingInductanceHenries) {
        section();
        text += "[mounting]\n";
        addKey(text, "inductance_h", *net.mountingInductanceHenries);
    }
    if (net.railVoltageVolts) {
        section();
        text += "[rail]\n";
        addKey(text, "voltage_v", *net.railVoltageVolts);
    }
    // A normal distribution is written even when no tolerance is stated; a uniform one gets no
    // key.
    if (stated(net.tolerance) || net.distribution != ToleranceDistribution::Uniform) {
        section();
        text += "[tolerance]\n";
        addTolerances(text, net.tolerance);
        if (net.distribution == ToleranceDistribution::Normal) {
            text += "distribution = \"normal\"\n";
        }
    }
    for (const NetPart& part : net.parts) {
        addPart(text, part);
    }
    return text;
}

std::optional<FileProblem> saveNetFile(const PowerNet& net, const std::string& path) {
    OutputFile file("net file");
    // An early return needs no cleanup, as the destructor of OutputFile discards what is left.
    if (auto problem = file.create(path)) {
        return problem;
    }
    file.write(netFileText(net));
    return file.commit();
}

} // namespace bypass
