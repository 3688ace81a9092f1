#include "engine/results/run_json.h"
#include "tests/engine/json_reader.h"
#include "tests/engine/sweep_recording.h"

#include <gtest/gtest.h>

#include <utility>

#include <cmath>
#include <limits>
#include <locale>
#include <random>

namespace bypass {
namespace {

using testing_support::bankOf;
using testing_support::internalBankOf;
using testing_support::JsonReader;
using testing_support::JsonValue;
using testing_support::SweepRecording;

struct EscapeCase {
    const char* text;
    const char* literal;
};

class JsonStringLiteral : public testing::TestWithParam<EscapeCase> {};

TEST_P(JsonStringLiteral, EscapesWhatJsonRequires) {
    EXPECT_EQ(jsonString(GetParam().text), GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonStringLiteral,
    testing::Values(EscapeCase{"plain", "\"plain\""},
                    EscapeCase{"say \"hi\"", "\"say \\\"hi\\\"\""},
                    EscapeCase{"C:\\lists\\bank.txt", "\"C:\\\\lists\\\\bank.txt\""},
                    EscapeCase{"a\r\nb\tc", "\"a\\r\\nb\\tc\""},
                    EscapeCase{"\b\f\x01\x1f", "\"\\b\\f\\u0001\\u001f\""},
                    EscapeCase{"/ and \x7f stay", "\"/ and \x7f stay\""},
                    // UTF-8 is kept as it is; bytes that are not UTF-8 become U+FFFD
                    EscapeCase{"0.1 \xc2\xb5"
                               "F \xe2\x82\xac \xf0\x9f\x94\x8b",
                               "\"0.1 \xc2\xb5"
                               "F \xe2\x82\xac \xf0\x9f\x94\x8b\""},
                    EscapeCase{"Latin-1 \xb5"
                               "F",
                               "\"Latin-1 \\ufffdF\""},
                    EscapeCase{"cut \xe2\x82", "\"cut \\ufffd\\ufffd\""},
                    EscapeCase{"overlong \xc0\xaf", "\"overlong \\ufffd\\ufffd\""},
                    EscapeCase{"surrogate \xed\xa0\x80", "\"surrogate \\ufffd\\ufffd\\ufffd\""}));

TEST(JsonNumber, ReadsBackAsTheSameDouble) {
    EXPECT_EQ(jsonNumber(0.1), "0.1");
    EXPECT_EQ(jsonNumber(1e-7), "1e-07");
    EXPECT_EQ(jsonNumber(-3), "-3");
    EXPECT_EQ(jsonNumber(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(jsonNumber(std::nan("")), "null");
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-300, 300);
    for (int i = 0; i < 1000; ++i) {
        const double value = (i % 2 ? -1 : 1) * std::pow(10.0, exponent(random));
        const std::optional<JsonValue> read = JsonReader::read(jsonNumber(value));
        ASSERT_TRUE(read);
        ASSERT_EQ(read->number, value);
    }
}

// The record of a run with these inputs over values 1 .. valueCount of the bank.
CompletedRun completedRun(const RunInputs& inputs, const CapacitorBank& bank, double valueCount,
                          std::vector<TurningPoint> turns,
                          std::optional<ComplianceResult> compliance = std::nullopt) {
    CompletedRun run;
    run.inputs = inputs;
    run.bank = bank;
    run.valueCount = valueCount;
    run.range = {inputs.startExponent, inputs.endExponent, inputs.sweepStepFraction};
    run.turningPoints = std::move(turns);
    run.compliance = std::move(compliance);
    return run;
}

RunInputs listRunInputs() {
    RunInputs inputs;
    inputs.programVersion = "0.1";
    inputs.mode = RunMode::ListFile;
    inputs.listFileName = "C:\\lists\\\"bank\".txt";
    inputs.reportFileName = "report.txt";
    inputs.startExponent = 6;
    inputs.endExponent = 9;
    inputs.selectedStepFraction = 0.0001;
    inputs.sweepStepFraction = 0.0001;
    inputs.comments = "first line\r\nsecond\tline \xc2\xb5"
                      "F\r\n";
    inputs.targetImpedanceOhms = 0.5;
    return inputs;
}

// A decimal comma in the program's locale, as a German desktop has.
struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(RunJson, HoldsTheWholeRunAndReadsBackExactly) {
    auto bank = bankOf({{4, 1e-7, 1.5e-9, 0.05}, {2, 1e-5, 2.5e-9, 0.01}, {1, 1e-9, 8e-10, 0.2}});
    bank->notes[1] = "0603 \"X7R\"";
    bank->notes[3] = "NP0 0402";
    const SweepRange range{6, 9, 0.0001};
    SweepRecording sweep;
    TargetComplianceOutlet compliance(0.5, range);
    sweepImpedance(*bank, 3, range, sweep);
    sweepImpedance(*bank, 3, range, compliance);
    const AntiResonanceAnalysis analysis = analyseAntiResonances(*bank, 3, range, sweep.turns);
    ASSERT_FALSE(compliance.result().bands.empty());
    ASSERT_FALSE(analysis.peaks.empty());

    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    const RunJson json = runJson(
        completedRun(listRunInputs(), *bank, 3, sweep.turns, compliance.result()), analysis);
    std::locale::global(previous);
    ASSERT_EQ(json.error, "");
    ASSERT_EQ(json.text.back(), '\n');

    const std::optional<JsonValue> read = JsonReader::read(json.text);
    ASSERT_TRUE(read) << json.text;
    const JsonValue& doc = *read;
    EXPECT_EQ(doc["format"].text, "bypasscalc-run");
    EXPECT_EQ(doc["formatVersion"].number, 1);
    EXPECT_EQ(doc["programVersion"].text, "0.1");

    const JsonValue& inputs = doc["inputs"];
    EXPECT_EQ(inputs["mode"].text, "list");
    EXPECT_EQ(inputs["listFile"].text, "C:\\lists\\\"bank\".txt");
    EXPECT_TRUE(inputs["valueCount"].isNull());
    EXPECT_EQ(inputs["startFrequencyHz"].number, 1e6);
    EXPECT_EQ(inputs["endFrequencyHz"].number, 1e9);
    EXPECT_EQ(inputs["stepFraction"].number, 0.0001);
    EXPECT_EQ(inputs["comments"].text, listRunInputs().comments);
    EXPECT_EQ(inputs["targetImpedanceOhms"].number, 0.5);

    const JsonValue& values = doc["bank"];
    ASSERT_EQ(values.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        const JsonValue& value = values[static_cast<size_t>(i - 1)];
        EXPECT_EQ(value["slot"].number, i);
        EXPECT_EQ(value["count"].number, bank->count[i]);
        EXPECT_EQ(value["capacitanceFarads"].number, bank->capacitance[i]);
        EXPECT_EQ(value["inductanceHenries"].number, bank->inductance[i]);
        EXPECT_EQ(value["resistanceOhms"].number, bank->resistance[i]);
        EXPECT_EQ(value["resonantFrequencyHz"].number, bank->resonantFrequency[i]);
        EXPECT_EQ(value["notes"].text, bank->notes[i]);
    }

    const JsonValue& turns = doc["turningPoints"];
    ASSERT_EQ(turns.size(), sweep.turns.size());
    for (size_t t = 0; t < turns.size(); ++t) {
        EXPECT_EQ(turns[t]["kind"].text, turnKindText(sweep.turns[t].kind));
        EXPECT_EQ(turns[t]["frequencyMHz"].number, sweep.turns[t].frequencyMHz);
        EXPECT_EQ(turns[t]["frequencyHz"].number / 1e6, sweep.turns[t].frequencyMHz);
        EXPECT_EQ(turns[t]["magnitudeOhms"].number, sweep.turns[t].magnitudeOhms);
        EXPECT_EQ(turns[t]["phaseDegrees"].number, sweep.turns[t].phaseDegrees);
    }

    const JsonValue& bands = doc["compliance"]["bands"];
    EXPECT_FALSE(doc["compliance"]["meetsTarget"].boolean);
    ASSERT_EQ(bands.size(), compliance.result().bands.size());
    EXPECT_EQ(bands[0]["worstMarginDb"].number, compliance.result().bands[0].worstMarginDb);

    const JsonValue& peaks = doc["analysis"];
    ASSERT_EQ(peaks.size(), analysis.peaks.size());
    const JsonValue& peak = peaks[0];
    EXPECT_EQ(peak["magnitudeOhms"].number, analysis.peaks[0].magnitudeOhms);
    EXPECT_TRUE(peak["bracketed"].boolean);
    ASSERT_EQ(peak["inductive"]["slots"].size(), analysis.peaks[0].inductive.slotNumbers.size());
    EXPECT_EQ(peak["inductive"]["slots"][0].number, analysis.peaks[0].inductive.slotNumbers[0]);
    EXPECT_EQ(peak["tank"]["q"].number, analysis.peaks[0].q);
    EXPECT_EQ(peak["damping"]["esrOhms"].number, analysis.peaks[0].criticalEsrOhms);
    EXPECT_EQ(peak["split"]["peakBetween"]["magnitudeOhms"].number,
              analysis.peaks[0].splitPeakBetween.magnitudeOhms);
}

TEST(RunJson, InternalRunWithoutTargetOrAnalysis) {
    auto bank = internalBankOf(2.5, 1, 0.00005);
    const SweepRange range{7, 8, 0.00001}; // the step refined for R below 0.0001 ohm
    SweepRecording sweep;
    sweepImpedance(*bank, 2.5, range, sweep);
    RunInputs inputs;
    inputs.requestedValueCount = 2.5;
    inputs.capsPerValue = 1;
    inputs.resistanceOhms = 0.00005;
    inputs.startExponent = 7;
    inputs.endExponent = 8;
    inputs.selectedStepFraction = 0.0001;
    inputs.sweepStepFraction = 0.00001;
    const RunJson json = runJson(completedRun(inputs, *bank, 2.5, sweep.turns), std::nullopt);
    ASSERT_EQ(json.error, "");
    const std::optional<JsonValue> read = JsonReader::read(json.text);
    ASSERT_TRUE(read) << json.text;
    const JsonValue& doc = *read;
    EXPECT_EQ(doc["inputs"]["mode"].text, "internal");
    EXPECT_EQ(doc["inputs"]["valueCount"].number, 2.5);
    EXPECT_EQ(doc["inputs"]["resistanceOhms"].number, 0.00005);
    EXPECT_TRUE(doc["inputs"]["listFile"].isNull());
    EXPECT_TRUE(doc["inputs"]["targetImpedanceOhms"].isNull());
    EXPECT_EQ(doc["inputs"]["sweepStepFraction"].number, 0.00001);
    EXPECT_EQ(doc["bank"].size(), 2u); // values 1 and 2
    EXPECT_EQ(doc["turningPoints"].size(), sweep.turns.size());
    EXPECT_TRUE(doc["compliance"].isNull());
    EXPECT_TRUE(doc["analysis"].isNull());
}

TEST(RunJson, RefusesTurningPointsOfAnotherSweep) {
    auto bank = internalBankOf(2, 1, 0.01);
    RunInputs inputs;
    const RunJson json =
        runJson(completedRun(inputs, *bank, 2, {{12.34567, 1, TurnKind::Max, 0}}), std::nullopt);
    EXPECT_NE(json.error, "");
    EXPECT_EQ(json.text, "");
}

} // namespace
} // namespace bypass
