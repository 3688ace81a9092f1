/*
 * Writes a run's record to a single JsonWriter, section by section, in the order in which the keys
 * appear in the document. runJson first locates the turning points on the swept frequencies; if
 * that fails it returns the error before anything is written. Each section helper expects an open
 * object and writes its own key before the value, and the helpers leave the writer at the depth
 * where they found it, so each begin needs its matching end on each path. A section without data
 * is written as null, except transient and tolerance, whose keys are left out.
 */
#include "engine/results/run_json.h"

#include "engine/numbers/number_text.h"
#include "engine/results/json_writer.h"
#include "engine/sweep/sweep_frequency.h"

#include <cmath>
#include <type_traits>

namespace bypass {

namespace {

// Both modes write the same set of keys: the ones that belong to the other mode are null, so a
// script can read any of them without testing the mode first. A key added to one branch needs its
// null in the other.
void writeInputs(JsonWriter& json, const RunInputs& inputs) {
    const bool internal = inputs.mode == RunMode::InternalBank;
    json.key("inputs");
    json.beginObject();
    json.field("mode", internal ? "internal" : "list");
    if (internal) {
        json.field("valueCount", inputs.requestedValueCount);
        json.field("capsPerValue", inputs.capsPerValue);
        json.field("resistanceOhms", inputs.resistanceOhms);
        json.nullField("listFile");
    } else {
        json.nullField("valueCount");
        json.nullField("capsPerValue");
        json.nullField("resistanceOhms");
        json.field("listFile", inputs.listFileName);
    }
    json.field("reportFile", inputs.reportFileName);
    json.field("startExponent", inputs.startExponent);
    json.field("endExponent", inputs.endExponent);
    // Derived from the exponents just written: a startExponent of 6 gives 1000000 Hz here.
    json.field("startFrequencyHz", std::pow(10.0, inputs.startExponent));
    json.field("endFrequencyHz", std::pow(10.0, inputs.endExponent));
    // Two steps are given because they can differ: the one selected in the settings and the one
    // the sweep used.
    json.field("stepFraction", inputs.selectedStepFraction);
    json.field("sweepStepFraction", inputs.sweepStepFraction);
    json.field("comments", inputs.comments);
    // Tests whether a target is present, not its value, so a target of 0 would still be written as
    // a number.
    if (inputs.targetImpedanceOhms) {
        json.field("targetImpedanceOhms", *inputs.targetImpedanceOhms);
    } else {
        json.nullField("targetImpedanceOhms");
    }
    json.endObject();
}

// Slots are numbered from 1, and index 0 of the bank's arrays is skipped. valueCount is a double,
// as the run keeps it; lastBankSlot turns it into the last index to write. If that is below 1 the
// array comes out empty.
void writeBank(JsonWriter& json, const CapacitorBank& bank, double valueCount) {
    json.key("bank");
    json.beginArray();
    const int last = lastBankSlot(valueCount);
    for (int i = 1; i <= last; ++i) {
        json.beginObject();
        json.field("slot", i);
        json.field("count", bank.count[i]);
        json.field("capacitanceFarads", bank.capacitance[i]);
        json.field("inductanceHenries", bank.inductance[i]);
        json.field("resistanceOhms", bank.resistance[i]);
        json.field("resonantFrequencyHz", bank.resonantFrequency[i]);
        json.field("notes", bank.notes[i]);
        json.endObject();
    }
    json.endArray();
}

// Writes the key in either case, with null for an empty optional. Presence is what counts, so a
// stored 0 is written as 0 and stays distinct from a missing value.
template <class Value>
void optionalField(JsonWriter& json, std::string_view name, const std::optional<Value>& value) {
    if (value) {
        json.field(name, *value);
    } else {
        json.key(name);
        json.null();
    }
}

// The keys here join words with underscores and end in a short unit, unlike the camel case
// elsewhere. Scripts look them up by these exact names, so making them uniform would change the
// format.
void writeTransient(JsonWriter& json, const StepResponse& response) {
    json.key("transient");
    json.beginObject();
    json.field("step_amps", response.load.amps);
    json.field("rise_s", response.load.riseSeconds);
    json.field("peak_droop_v", response.peakDroopVolts);
    json.field("peak_time_s", response.peakTimeSeconds);
    json.field("worst_case_droop_v", response.worstCaseDroopVolts);
    json.field("final_droop_v", response.finalDroopVolts);
    json.endObject();
}

// Needs both the net as recorded and the circuit as applied; when either is missing the whole
// section is one null. Inside the object, each part the net lacks is null on its own.
void writeNet(JsonWriter& json, const PowerNet* net, const NetCircuit* circuit) {
    json.key("net");
    if (net == nullptr || circuit == nullptr) {
        json.null();
        return;
    }
    json.beginObject();
    json.field("file", net->fileName);
    json.key("vrm");
    if (net->vrm) {
        json.beginObject();
        json.field("resistanceOhms", net->vrm->resistanceOhms);
        json.field("inductanceHenries", net->vrm->inductanceHenries);
        // The source is inferred, not stored: a regulator with a bandwidth is reported as
        // "bandwidth" and the number follows, one without it as "given" with a null bandwidthHz.
        json.field("inductanceSource", net->vrm->bandwidthHz ? "bandwidth" : "given");
        optionalField(json, "bandwidthHz", net->vrm->bandwidthHz);
        json.endObject();
    } else {
        json.null();
    }
    json.key("plane");
    if (net->plane) {
        json.beginObject();
        json.field("capacitanceFarads", net->plane->capacitanceFarads);
        // Two-way choice: a source other than FromGeometry reads "given", so a new NetValueSource
        // for planes would need its own text here.
        json.field("capacitanceSource",
                   net->plane->capacitanceSource == NetValueSource::FromGeometry ? "geometry"
                                                                                 : "given");
        json.field("lossTangent", net->plane->lossTangent);
        optionalField(json, "relativePermittivity", net->plane->relativePermittivity);
        optionalField(json, "firstCavityResonanceHz", net->plane->firstCavityResonanceHz);
        json.endObject();
    } else {
        json.null();
    }
    json.key("spreading");
    if (net->spreading) {
        json.beginObject();
        json.field("inductanceHenries", net->spreading->inductanceHenries);
        json.field("resistanceOhms", net->spreading->resistanceOhms);
        json.endObject();
    } else {
        json.null();
    }
    optionalField(json, "mountingInductanceHenries", net->mountingInductanceHenries);
    optionalField(json, "railVoltageVolts", net->railVoltageVolts);
    json.key("entries");
    json.beginArray();
    // The count comes from the circuit, not from the run's valueCount that writeBank uses. Readers
    // match entries to the bank by slot number. Index 0 is skipped here too, so entries must hold
    // at least last + 1 elements: 4 for slots 1 to 3.
    const int last = lastBankSlot(circuit->valueCount);
    for (int i = 1; i <= last; ++i) {
        const NetEntry& entry = circuit->entries[static_cast<size_t>(i)];
        json.beginObject();
        json.field("slot", i);
        json.field("capacitanceFarads", entry.capacitanceFarads);
        json.field("capacitanceSource",
                   entry.capacitanceSource == NetValueSource::FromBiasCurve ? "biasCurve" : "bank");
        json.field("biasExtrapolated", entry.biasExtrapolated);
        json.field("mountingInductanceHenries", entry.mountingInductanceHenries);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// The two vectors run in parallel: frequencies[t] belongs to turns[t], so frequencies must be at
// least as long as turns. runJson meets this by locating the same turns it passes here.
void writeTurningPoints(JsonWriter& json, const std::vector<TurningPoint>& turns,
                        const std::vector<SweepFrequency>& frequencies) {
    json.key("turningPoints");
    json.beginArray();
    for (size_t t = 0; t < turns.size(); ++t) {
        json.beginObject();
        json.field("kind", turnKindText(turns[t].kind));
        // The hertz value comes from the located sweep frequency, the megahertz value from the
        // turning point as recorded. Neither is computed from the other here.
        json.field("frequencyHz", frequencies[t].hertz());
        json.field("frequencyMHz", turns[t].frequencyMHz);
        json.field("magnitudeOhms", turns[t].magnitudeOhms);
        json.field("phaseDegrees", turns[t].phaseDegrees);
        json.endObject();
    }
    json.endArray();
}

// Null means there is no compliance result. A result without bands is still an object, with an
// empty bands array, so scripts can tell the two apart.
void writeCompliance(JsonWriter& json, const std::optional<ComplianceResult>& compliance) {
    json.key("compliance");
    if (!compliance) {
        json.null();
        return;
    }
    json.beginObject();
    json.field("targetOhms", compliance->targetOhms);
    json.field("fromHz", compliance->fromHz);
    json.field("toHz", compliance->toHz);
    json.field("meetsTarget", compliance->meetsTarget());
    json.key("bands");
    json.beginArray();
    for (const ComplianceBand& band : compliance->bands) {
        json.beginObject();
        json.field("fromHz", band.fromHz);
        json.field("toHz", band.toHz);
        json.field("worstFrequencyHz", band.worstFrequencyHz);
        json.field("worstMagnitudeOhms", band.worstMagnitudeOhms);
        json.field("worstMarginDb", band.worstMarginDb);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// One side of an anti-resonance. A group can cover several bank slots, so their numbers go into an
// array, as bare integers without keys, and the electrical values describe the group as one.
void writeGroup(JsonWriter& json, std::string_view name, const BankGroup& group) {
    json.key(name);
    json.beginObject();
    json.key("slots");
    json.beginArray();
    for (int slot : group.slotNumbers) {
        json.integer(slot);
    }
    json.endArray();
    json.field("count", group.count);
    json.field("capacitanceFarads", group.capacitanceFarads);
    json.field("inductanceHenries", group.inductanceHenries);
    json.field("resistanceOhms", group.resistanceOhms);
    json.field("resonantFrequencyHz", group.resonantFrequencyHz);
    json.field("notes", group.notes);
    json.endObject();
}

// Shared by the three peakBetween objects: directly under the anti-resonance, under damping and
// under split. They differ only in which peak is passed.
void writePeak(JsonWriter& json, std::string_view name, const ImpedancePeak& peak) {
    json.key(name);
    json.beginObject();
    json.field("frequencyHz", peak.frequencyHz);
    json.field("magnitudeOhms", peak.magnitudeOhms);
    json.endObject();
}

// Writes no key, since each object is an element of the array that writeAnalysis has opened.
void writeAntiResonance(JsonWriter& json, const AntiResonance& peak) {
    json.beginObject();
    json.field("frequencyHz", peak.frequencyHz);
    json.field("magnitudeOhms", peak.magnitudeOhms);
    json.field("bracketed", peak.bracketed);
    // Without a bracketing pair the sections below have nothing to report, so their six keys are
    // written as null. The list has to name the same keys as the code after this block, or the two
    // kinds of peak would differ in shape. The early return also needs its own endObject.
    if (!peak.bracketed) {
        for (const char* name :
             {"inductive", "capacitive", "tank", "peakBetween", "damping", "split"}) {
            json.nullField(name);
        }
        json.endObject();
        return;
    }
    writeGroup(json, "inductive", peak.inductive);
    writeGroup(json, "capacitive", peak.capacitive);
    json.key("tank");
    json.beginObject();
    json.field("loopInductanceHenries", peak.loopInductanceHenries);
    json.field("loopCapacitanceFarads", peak.loopCapacitanceFarads);
    json.field("loopResistanceOhms", peak.loopResistanceOhms);
    json.field("resonantFrequencyHz", peak.tankFrequencyHz);
    json.field("characteristicImpedanceOhms", peak.characteristicImpedanceOhms);
    json.field("q", peak.q);
    json.endObject();
    writePeak(json, "peakBetween", peak.peakBetween);
    json.key("damping");
    json.beginObject();
    json.field("esrOhms", peak.criticalEsrOhms);
    json.field("atPeakOhms", peak.dampedAtPeakOhms);
    writePeak(json, "peakBetween", peak.dampedPeakBetween);
    json.endObject();
    json.key("split");
    json.beginObject();
    json.field("capacitanceFarads", peak.splitCapacitanceFarads);
    json.field("inductanceHenries", peak.splitInductanceHenries);
    json.field("resistanceOhms", peak.splitResistanceOhms);
    // The added part's three values are written either way. This flag says whether its effect was
    // worked out; if not, the two results below are null.
    json.field("evaluated", peak.splitEvaluated);
    if (peak.splitEvaluated) {
        json.field("atPeakOhms", peak.splitAtPeakOhms);
        writePeak(json, "peakBetween", peak.splitPeakBetween);
    } else {
        json.nullField("atPeakOhms");
        json.nullField("peakBetween");
    }
    json.endObject();
    json.endObject();
}

// Null when no analysis was given; an analysis that found no peaks gives an empty array.
void writeAnalysis(JsonWriter& json, const std::optional<AntiResonanceAnalysis>& analysis) {
    json.key("analysis");
    if (!analysis) {
        json.null();
        return;
    }
    json.beginArray();
    for (const AntiResonance& peak : analysis->peaks) {
        writeAntiResonance(json, peak);
    }
    json.endArray();
}

// The seed is written as the whole number it is; a double would round it.
void writeTolerance(JsonWriter& json, const MonteCarloResult& result) {
    json.key("tolerance");
    json.beginObject();
    json.field("samples", static_cast<long long>(result.boards));
    json.key("seed");
    json.unsignedInteger(result.seed);
    json.field("distribution",
               result.distribution == ToleranceDistribution::Normal ? "normal" : "uniform");
    json.field("boardsMeetingTarget", static_cast<long long>(result.boardsMeetingTarget));
    json.field("yield", result.yield);
    json.field("yieldLow", result.interval.low);
    json.field("yieldHigh", result.interval.high);
    json.field("nominalMeetsTarget", result.nominalMeetsTarget);
    json.key("failureBand");
    if (result.failureBand) {
        json.beginObject();
        json.field("fromHz", result.failureBand->fromHz);
        json.field("toHz", result.failureBand->toHz);
        json.endObject();
    } else {
        json.null();
    }
    json.key("mostSensitiveEntry");
    if (result.sensitive) {
        json.integer(result.sensitive->entry);
    } else {
        json.null();
    }
    // A fixed text, written even when mostSensitiveEntry is null.
    json.field("sensitivityMethod", "one-at-a-time");
    json.endObject();
}

} // namespace

// The result holds either a text or an error, not both. The circuit and tolerance pointers may be
// null and are read only during the call.
RunJson runJson(const CompletedRun& run, const std::optional<AntiResonanceAnalysis>& analysis,
                const NetCircuit* circuit, const MonteCarloResult* tolerance) {
    const RunInputs& inputs = run.inputs;
    const std::vector<TurningPoint>& turns = run.turningPoints;
    // run.net is a plain member and exists even for a run without a net, so the circuit pointer
    // decides whether there is one to write.
    const PowerNet* net = circuit != nullptr ? &run.net : nullptr;
    RunJson result;
    // Uses the step as swept, not the selected one: the turning points came from the sweep's own
    // frequencies, and another step would describe a different set.
    const SweepRange range{inputs.startExponent, inputs.endExponent, inputs.sweepStepFraction};
    const LocatedTurningPoints located = locateTurningPoints(range, turns);
    if (!located.error.empty()) {
        result.error = located.error;
        return result;
    }
    JsonWriter json;
    json.beginObject();
    json.field("format", "bypasscalc-run");
    json.field("formatVersion", runJsonFormatVersion);
    json.field("programVersion", inputs.programVersion);
    writeInputs(json, inputs);
    writeBank(json, run.bank, run.valueCount);
    writeTurningPoints(json, turns, located.frequencies);
    writeCompliance(json, run.compliance);
    writeAnalysis(json, analysis);
    writeNet(json, net, circuit);
    // An absent step response leaves the key out altogether, as does an absent tolerance result
    // below, so scripts must test for these keys instead of for null.
    if (run.transient) {
        writeTransient(json, *run.transient);
    }
    if (tolerance != nullptr) {
        writeTolerance(json, *tolerance);
    }
    json.endObject();
    // Taken only after the outermost object is closed, when the document is complete.
    result.text = json.finish();
    return result;
}

} // namespace bypass
