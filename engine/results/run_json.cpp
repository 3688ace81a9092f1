#include "engine/results/run_json.h"

#include "engine/numbers/number_text.h"
#include "engine/sweep/sweep_frequency.h"

#include <cmath>
#include <type_traits>

namespace bypass {

namespace {

// Length of the well-formed UTF-8 sequence at text[at], or 0 when there is none.
size_t utf8SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80; // range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Writes nested objects and arrays with two blanks of indent per level.
class JsonWriter {
  public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void key(std::string_view name) {
        startElement();
        text_ += jsonString(name);
        text_ += ": ";
        afterKey_ = true;
    }
    void number(double value) { put(jsonNumber(value)); }
    void integer(long long value) { put(std::to_string(value)); }
    void string(std::string_view value) { put(jsonString(value)); }
    void boolean(bool value) { put(value ? "true" : "false"); }
    void null() { put("null"); }

    template <class Value> void field(std::string_view name, const Value& value) {
        key(name);
        if constexpr (std::is_same_v<Value, bool>) {
            boolean(value);
        } else if constexpr (std::is_integral_v<Value>) {
            integer(value);
        } else if constexpr (std::is_floating_point_v<Value>) {
            number(value);
        } else {
            string(value);
        }
    }
    void nullField(std::string_view name) {
        key(name);
        null();
    }

    std::string finish() { return std::move(text_) + "\n"; }

  private:
    void startElement() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!empty_.empty()) {
            if (!empty_.back()) {
                text_ += ',';
            }
            empty_.back() = false;
            text_ += '\n';
            text_.append(2 * empty_.size(), ' ');
        }
    }
    void put(std::string_view value) {
        startElement();
        text_ += value;
    }
    void open(char bracket) {
        startElement();
        text_ += bracket;
        empty_.push_back(true);
    }
    void close(char bracket) {
        const bool wasEmpty = empty_.back();
        empty_.pop_back();
        if (!wasEmpty) {
            text_ += '\n';
            text_.append(2 * empty_.size(), ' ');
        }
        text_ += bracket;
    }

    std::string text_;
    std::vector<bool> empty_; // per open object or array: nothing in it yet
    bool afterKey_ = false;
};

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
    json.field("startFrequencyHz", std::pow(10.0, inputs.startExponent));
    json.field("endFrequencyHz", std::pow(10.0, inputs.endExponent));
    json.field("stepFraction", inputs.selectedStepFraction);
    json.field("sweepStepFraction", inputs.sweepStepFraction);
    json.field("comments", inputs.comments);
    if (inputs.targetImpedanceOhms) {
        json.field("targetImpedanceOhms", *inputs.targetImpedanceOhms);
    } else {
        json.nullField("targetImpedanceOhms");
    }
    json.endObject();
}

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

template <class Value>
void optionalField(JsonWriter& json, std::string_view name, const std::optional<Value>& value) {
    if (value) {
        json.field(name, *value);
    } else {
        json.key(name);
        json.null();
    }
}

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

void writeTurningPoints(JsonWriter& json, const std::vector<TurningPoint>& turns,
                        const std::vector<SweepFrequency>& frequencies) {
    json.key("turningPoints");
    json.beginArray();
    for (size_t t = 0; t < turns.size(); ++t) {
        json.beginObject();
        json.field("kind", turnKindText(turns[t].kind));
        json.field("frequencyHz", frequencies[t].hertz());
        json.field("frequencyMHz", turns[t].frequencyMHz);
        json.field("magnitudeOhms", turns[t].magnitudeOhms);
        json.field("phaseDegrees", turns[t].phaseDegrees);
        json.endObject();
    }
    json.endArray();
}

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

void writePeak(JsonWriter& json, std::string_view name, const ImpedancePeak& peak) {
    json.key(name);
    json.beginObject();
    json.field("frequencyHz", peak.frequencyHz);
    json.field("magnitudeOhms", peak.magnitudeOhms);
    json.endObject();
}

void writeAntiResonance(JsonWriter& json, const AntiResonance& peak) {
    json.beginObject();
    json.field("frequencyHz", peak.frequencyHz);
    json.field("magnitudeOhms", peak.magnitudeOhms);
    json.field("bracketed", peak.bracketed);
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

} // namespace

std::string jsonString(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            quoted += "\\ufffd";
            ++i;
            continue;
        }
        if (length > 1) {
            quoted.append(text.substr(i, length));
        } else if (c == '"') {
            quoted += "\\\"";
        } else if (c == '\\') {
            quoted += "\\\\";
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\b') {
            quoted += "\\b";
        } else if (c == '\f') {
            quoted += "\\f";
        } else if (c < 0x20) {
            quoted += "\\u00";
            quoted += hex[c >> 4];
            quoted += hex[c & 0xF];
        } else {
            quoted += static_cast<char>(c);
        }
        i += length;
    }
    quoted += '"';
    return quoted;
}

std::string jsonNumber(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    return shortestNumberText(value);
}

RunJson runJson(const CompletedRun& run, const std::optional<AntiResonanceAnalysis>& analysis,
                const NetCircuit* circuit) {
    const RunInputs& inputs = run.inputs;
    const std::vector<TurningPoint>& turns = run.turningPoints;
    const PowerNet* net = circuit != nullptr ? &run.net : nullptr;
    RunJson result;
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
    if (run.transient) {
        writeTransient(json, *run.transient);
    }
    json.endObject();
    result.text = json.finish();
    return result;
}

} // namespace bypass
