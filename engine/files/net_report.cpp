/*
 * Words a run's power net for people: netReportSection lays out its values and the entries it
 * changes, and netWarnings lists the conditions under which the model is doubtful. Both take the
 * net as read from the file together with the circuit worked out from it, and walk the entries
 * from 1 to the last bank slot, with slot 0 unused. Stored values are in SI units and are scaled
 * only while being written, to six significant digits. Several optional values are used without a
 * test, relying on the rules the net file's reader enforces.
 */
#include "engine/files/net_report.h"

#include "engine/files/report_line.h"
#include "engine/numbers/number_text.h"

namespace bypass {

namespace {

std::string number(double value) {
    return significantNumberText(value, 6);
}

// The name starts the line, the value goes at column 30 and the source at column 48. An empty
// source leaves the third column out, brackets included.
void valueLine(ReportText& report, const std::string& name, const std::string& value,
               const std::string& source) {
    report.field(name).tabTo(30).field("= " + value);
    if (!source.empty()) {
        report.tabTo(48).field("(" + source + ")");
    }
    report.endLine();
}

} // namespace

std::string netSourceText(NetValueSource source) {
    switch (source) {
    case NetValueSource::Given:
        return "given";
    case NetValueSource::FromBandwidth:
        return "from bandwidth_hz";
    case NetValueSource::FromGeometry:
        return "from the geometry";
    case NetValueSource::FromBiasCurve:
        return "from the bias curve";
    case NetValueSource::Default:
        return "none";
    }
    // Reached only by a value outside the enumerators. With no default label in the switch, a
    // compiler can point out an enumerator added later.
    return "";
}

std::string netReportSection(const PowerNet& net, const NetCircuit& circuit) {
    ReportText report;
    report.field("Power Net:").endLine();
    report.field("Net filename").tabTo(30).field("= " + net.fileName).endLine();
    if (net.vrm) {
        valueLine(report, "VRM R (ohm)", number(net.vrm->resistanceOhms), "given");
        std::string source = netSourceText(net.vrm->inductanceSource);
        // A bandwidth is stored only when the inductance was worked out from it, so the formula
        // with its frequency replaces the plain source text.
        if (net.vrm->bandwidthHz) {
            source = "R / (2 pi f), f = " + number(*net.vrm->bandwidthHz) + " Hz";
        }
        valueLine(report, "VRM L (nH)", number(net.vrm->inductanceHenries * 1e9), source);
    }
    if (net.plane) {
        std::string source = "given";
        // The reader sets FromGeometry only when both area and thickness were given, so both can
        // be dereferenced here.
        if (net.plane->capacitanceSource == NetValueSource::FromGeometry) {
            source = "e0 er A / h, A = " + number(*net.plane->areaSquareMetres) +
                     " m2, h = " + number(*net.plane->thicknessMetres) + " m";
        }
        valueLine(report, "Plane C (nF)", number(net.plane->capacitanceFarads * 1e9), source);
        if (net.plane->relativePermittivity) {
            valueLine(report, "Plane er", number(*net.plane->relativePermittivity), "given");
        }
        // A tangent left out is stored as 0 and cannot be told from a written 0, so 0 is shown
        // without a source.
        valueLine(report, "Plane loss tangent", number(net.plane->lossTangent),
                  net.plane->lossTangent != 0 ? "given" : "");
        // The resonance exists only when both sides of the plane were given, which is what makes
        // the two dereferences below valid. The longer side is shown because it sets the lowest
        // resonance.
        if (net.plane->firstCavityResonanceHz) {
            valueLine(report, "First cavity resonance",
                      number(*net.plane->firstCavityResonanceHz / 1e6) + " MHz",
                      "c / (2 sqrt(er) x " +
                          number(std::max(*net.plane->lengthMetres, *net.plane->widthMetres)) +
                          " m)");
        }
    }
    if (net.spreading) {
        valueLine(report, "Spreading L (nH)", number(net.spreading->inductanceHenries * 1e9),
                  "given");
        valueLine(report, "Spreading R (ohm)", number(net.spreading->resistanceOhms), "given");
    }
    if (net.mountingInductanceHenries) {
        valueLine(report, "Mounting L (nH)", number(*net.mountingInductanceHenries * 1e9),
                  "every part");
    }
    if (net.railVoltageVolts) {
        valueLine(report, "Rail voltage (V)", number(*net.railVoltageVolts), "given");
    }
    const int last = lastBankSlot(circuit.valueCount);
    bool headed = false;
    for (int i = 1; i <= last; ++i) {
        const NetEntry& entry = circuit.entries[static_cast<size_t>(i)];
        // An entry that keeps its listed capacitance and has no mounting inductance is not changed
        // by the net and gets no row.
        if (entry.capacitanceSource == NetValueSource::Given &&
            entry.mountingInductanceHenries == 0) {
            continue;
        }
        // The heading waits for the first changed entry, so a net that changes none leaves no
        // empty table.
        if (!headed) {
            report.field("Num")
                .tabTo(6)
                .field("C uF (model)")
                .tabTo(22)
                .field("L mount nH")
                .tabTo(36)
                .field("From")
                .endLine();
            headed = true;
        }
        // The rail voltage is dereferenced only for a bias curve, and the reader refuses a curve
        // without one.
        std::string from = entry.capacitanceSource == NetValueSource::FromBiasCurve
                               ? "C from the bias curve at " + number(*net.railVoltageVolts) +
                                     " V" + (entry.biasExtrapolated ? " (held at its end)" : "")
                               : "C as listed";
        bool ownMounting = false;
        for (const NetPart& part : net.parts) {
            // What counts is that the [[part]] gives a mounting inductance, even 0. An entry with
            // a bias curve and its own mounting of 0 is therefore still credited to its [[part]]
            // instead of to [mounting].
            ownMounting = ownMounting || (part.entry == i && part.mountingInductanceHenries);
        }
        if (entry.mountingInductanceHenries != 0 || ownMounting) {
            from += ownMounting ? "; L mount of its [[part]]" : "; L mount of [mounting]";
        }
        // Farads times 1e6 are uF and henries times 1e9 are nH, as the heading says: 4.7e-6 F is
        // written as 4.7.
        report.field(std::to_string(i))
            .tabTo(6)
            .field(number(entry.capacitanceFarads * 1e6))
            .tabTo(22)
            .field(number(entry.mountingInductanceHenries * 1e9))
            .tabTo(36)
            .field(from)
            .endLine();
    }
    report.endLine();
    return report.text();
}

std::vector<std::string> netWarnings(const PowerNet& net, const NetCircuit& circuit,
                                     const CapacitorBank& bank, const SweepRange& range) {
    std::vector<std::string> warnings;
    const double endHz = powerOfTen(range.endExponent);
    // The comparison is strict: a resonance exactly at the end of the sweep gives no warning.
    if (net.plane && net.plane->firstCavityResonanceHz &&
        *net.plane->firstCavityResonanceHz < endHz) {
        warnings.push_back("The sweep reaches past the plane's first cavity resonance at " +
                           number(*net.plane->firstCavityResonanceHz / 1e6) +
                           " MHz: the lumped plane model stops holding there");
    }
    const int last = lastBankSlot(circuit.valueCount);
    for (int i = 1; i <= last; ++i) {
        const NetEntry& entry = circuit.entries[static_cast<size_t>(i)];
        // The circuit's entries and the bank's arrays share the same index from 1. A mounting of
        // 0.8 nH on a part with 0.5 nH ESL warns; equal values do not.
        if (entry.mountingInductanceHenries > bank.inductance[static_cast<size_t>(i)]) {
            warnings.push_back("Entry " + std::to_string(i) + ": its mounting inductance (" +
                               number(entry.mountingInductanceHenries * 1e9) +
                               " nH) exceeds its ESL (" +
                               number(bank.inductance[static_cast<size_t>(i)] * 1e9) +
                               " nH) and dominates the part");
        }
        // This is tested apart from the mounting, so one entry can give two warnings.
        if (entry.biasExtrapolated) {
            warnings.push_back("Entry " + std::to_string(i) + ": the rail voltage " +
                               number(*net.railVoltageVolts) +
                               " V lies outside its bias curve; its end value is held");
        }
    }
    return warnings;
}

} // namespace bypass
