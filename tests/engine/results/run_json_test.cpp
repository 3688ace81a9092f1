/*
 * Checks that strings, numbers and whole runs survive the trip into JSON text and back through a
 * parser. The run tests build a bank, sweep it, and pass the recorded turning points with matching
 * inputs through completedRun to runJson; the parsed document is then compared with the objects it
 * came from. Compliance bands and peak analysis are optional parts, present in one run and null in
 * another. Since numbers are compared as exact doubles, both the digits written and the
 * frequencies given in Hz have to hold to the last bit.
 */
#include "engine/results/run_json.h"
#include "tests/engine/completed_runs.h"
#include "tests/engine/sweep_recording.h"
#include "tests/json_document.h"

#include <gtest/gtest.h>

#include <utility>

#include <cmath>
#include <limits>
#include <locale>
#include <random>

namespace bypass {
namespace {

using testing_support::bankOf;
using testing_support::completedRun;
using testing_support::internalBankOf;
using testing_support::readJsonDocument;
using testing_support::SweepRecording;

struct EscapeCase {
    const char* text;
    const char* literal;
};

class JsonStringLiteral : public testing::TestWithParam<EscapeCase> {};

TEST_P(JsonStringLiteral, EscapesWhatJsonRequires) {
    EXPECT_EQ(jsonString(GetParam().text), GetParam().literal);
}

// Each byte that is not part of valid UTF-8 is replaced on its own: the truncated pair e2 82 gives
// two replacement characters and the three-byte surrogate gives three. Control characters without
// a short escape take the four-digit hex form, while 0x7f passes unchanged. Literals are split
// after b5 because the F that follows is a hex digit and would be read as part of the escape.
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
    // 0.1 must not come out as 0.10000000000000001, so writing 17 digits for each value would fail
    // here, while the random loop below fails if the digits are too few.
    EXPECT_EQ(jsonNumber(0.1), "0.1");
    EXPECT_EQ(jsonNumber(1e-7), "1e-07");
    EXPECT_EQ(jsonNumber(-3), "-3");
    // JSON has no notation for infinity or NaN, so null is written, and reading it back gives no
    // number.
    EXPECT_EQ(jsonNumber(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(jsonNumber(std::nan("")), "null");
    // The fixed seed repeats the same engine output on each run. Exponents between -300 and 300
    // keep the values clear of overflow and of subnormals, and odd i makes them negative.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-300, 300);
    for (int i = 0; i < 1000; ++i) {
        const double value = (i % 2 ? -1 : 1) * std::pow(10.0, exponent(random));
        const std::optional<nlohmann::json> read = readJsonDocument(jsonNumber(value));
        ASSERT_TRUE(read);
        ASSERT_EQ(read->get<double>(), value);
    }
}

RunInputs listRunInputs() {
    RunInputs inputs;
    inputs.programVersion = "0.1";
    inputs.mode = RunMode::ListFile;
    // The quotes and backslashes here, and the CR LF, tab and two-byte UTF-8 character in the
    // comments, put the escaping to work within a whole run.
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
    // Each outlet gets a sweep of its own over the same bank, count and range, so the turning
    // points and the compliance bands describe one run. The analysis needs the recorded turns and
    // therefore comes after.
    sweepImpedance(*bank, 3, range, sweep);
    sweepImpedance(*bank, 3, range, compliance);
    const AntiResonanceAnalysis analysis = analyseAntiResonances(*bank, 3, range, sweep.turns);
    // An empty list would leave the later reads of bands[0] and peaks[0] without an element.
    ASSERT_FALSE(compliance.result().bands.empty());
    ASSERT_FALSE(analysis.peaks.empty());

    // The comma locale covers just the building of the JSON, where a number written as 0,5 would
    // break the syntax. The old locale returns before the next assertion, since a failing ASSERT
    // leaves the test at once.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    const RunJson json = runJson(
        completedRun(listRunInputs(), *bank, 3, sweep.turns, compliance.result()), analysis);
    std::locale::global(previous);
    ASSERT_EQ(json.error, "");
    ASSERT_EQ(json.text.back(), '\n');

    const std::optional<nlohmann::json> read = readJsonDocument(json.text);
    ASSERT_TRUE(read) << json.text;
    const nlohmann::json& doc = *read;
    EXPECT_EQ(doc.at("format").get<std::string>(), "bypasscalc-run");
    EXPECT_EQ(doc.at("formatVersion").get<double>(), 1);
    EXPECT_EQ(doc.at("programVersion").get<std::string>(), "0.1");

    const nlohmann::json& inputs = doc.at("inputs");
    EXPECT_EQ(inputs.at("mode").get<std::string>(), "list");
    EXPECT_EQ(inputs.at("listFile").get<std::string>(), "C:\\lists\\\"bank\".txt");
    // at() throws for a key that is absent, so this passes only if valueCount is written out as
    // null.
    EXPECT_TRUE(inputs.at("valueCount").is_null());
    EXPECT_EQ(inputs.at("startFrequencyHz").get<double>(), 1e6);
    EXPECT_EQ(inputs.at("endFrequencyHz").get<double>(), 1e9);
    EXPECT_EQ(inputs.at("stepFraction").get<double>(), 0.0001);
    EXPECT_EQ(inputs.at("comments").get<std::string>(), listRunInputs().comments);
    EXPECT_EQ(inputs.at("targetImpedanceOhms").get<double>(), 0.5);

    const nlohmann::json& values = doc.at("bank");
    ASSERT_EQ(values.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        const nlohmann::json& value = values[static_cast<size_t>(i - 1)];
        EXPECT_EQ(value.at("slot").get<double>(), i);
        EXPECT_EQ(value.at("count").get<double>(), bank->count[i]);
        EXPECT_EQ(value.at("capacitanceFarads").get<double>(), bank->capacitance[i]);
        EXPECT_EQ(value.at("inductanceHenries").get<double>(), bank->inductance[i]);
        EXPECT_EQ(value.at("resistanceOhms").get<double>(), bank->resistance[i]);
        EXPECT_EQ(value.at("resonantFrequencyHz").get<double>(), bank->resonantFrequency[i]);
        EXPECT_EQ(value.at("notes").get<std::string>(), bank->notes[i]);
    }

    const nlohmann::json& turns = doc.at("turningPoints");
    ASSERT_EQ(turns.size(), sweep.turns.size());
    for (size_t t = 0; t < turns.size(); ++t) {
        EXPECT_EQ(turns[t].at("kind").get<std::string>(), turnKindText(sweep.turns[t].kind));
        EXPECT_EQ(turns[t].at("frequencyMHz").get<double>(), sweep.turns[t].frequencyMHz);
        // The Hz figure is a second number in the document; dividing it by 1e6 must give the
        // recorded MHz double exactly, not just nearly.
        EXPECT_EQ(turns[t].at("frequencyHz").get<double>() / 1e6, sweep.turns[t].frequencyMHz);
        EXPECT_EQ(turns[t].at("magnitudeOhms").get<double>(), sweep.turns[t].magnitudeOhms);
        EXPECT_EQ(turns[t].at("phaseDegrees").get<double>(), sweep.turns[t].phaseDegrees);
    }

    const nlohmann::json& bands = doc.at("compliance").at("bands");
    EXPECT_FALSE(doc.at("compliance").at("meetsTarget").get<bool>());
    ASSERT_EQ(bands.size(), compliance.result().bands.size());
    EXPECT_EQ(bands[0].at("worstMarginDb").get<double>(),
              compliance.result().bands[0].worstMarginDb);

    const nlohmann::json& peaks = doc.at("analysis");
    ASSERT_EQ(peaks.size(), analysis.peaks.size());
    const nlohmann::json& peak = peaks[0];
    EXPECT_EQ(peak.at("magnitudeOhms").get<double>(), analysis.peaks[0].magnitudeOhms);
    EXPECT_TRUE(peak.at("bracketed").get<bool>());
    ASSERT_EQ(peak.at("inductive").at("slots").size(),
              analysis.peaks[0].inductive.slotNumbers.size());
    EXPECT_EQ(peak.at("inductive").at("slots")[0].get<double>(),
              analysis.peaks[0].inductive.slotNumbers[0]);
    EXPECT_EQ(peak.at("tank").at("q").get<double>(), analysis.peaks[0].q);
    EXPECT_EQ(peak.at("damping").at("esrOhms").get<double>(), analysis.peaks[0].criticalEsrOhms);
    EXPECT_EQ(peak.at("split").at("peakBetween").at("magnitudeOhms").get<double>(),
              analysis.peaks[0].splitPeakBetween.magnitudeOhms);
}

TEST(RunJson, InternalRunWithoutTargetOrAnalysis) {
    // A count of 2.5 keeps its fraction in the inputs, but the bank array lists whole slots, hence
    // the two entries expected below.
    auto bank = internalBankOf(2.5, 1, 0.00005);
    const SweepRange range{7, 8, 0.00001}; // the step refined for R below 0.0001 ohm
    SweepRecording sweep;
    sweepImpedance(*bank, 2.5, range, sweep);
    // mode is left at its default, which has to be the internal bank for the text "internal"
    // expected later.
    RunInputs inputs;
    inputs.requestedValueCount = 2.5;
    inputs.capsPerValue = 1;
    inputs.resistanceOhms = 0.00005;
    inputs.startExponent = 7;
    inputs.endExponent = 8;
    // The two steps differ here, so a writer that mixed them up would be noticed; in the list run
    // they are equal.
    inputs.selectedStepFraction = 0.0001;
    inputs.sweepStepFraction = 0.00001;
    const RunJson json = runJson(completedRun(inputs, *bank, 2.5, sweep.turns), std::nullopt);
    ASSERT_EQ(json.error, "");
    const std::optional<nlohmann::json> read = readJsonDocument(json.text);
    ASSERT_TRUE(read) << json.text;
    const nlohmann::json& doc = *read;
    EXPECT_EQ(doc.at("inputs").at("mode").get<std::string>(), "internal");
    EXPECT_EQ(doc.at("inputs").at("valueCount").get<double>(), 2.5);
    EXPECT_EQ(doc.at("inputs").at("resistanceOhms").get<double>(), 0.00005);
    EXPECT_TRUE(doc.at("inputs").at("listFile").is_null());
    EXPECT_TRUE(doc.at("inputs").at("targetImpedanceOhms").is_null());
    EXPECT_EQ(doc.at("inputs").at("sweepStepFraction").get<double>(), 0.00001);
    EXPECT_EQ(doc.at("bank").size(), 2u); // values 1 and 2
    EXPECT_EQ(doc.at("turningPoints").size(), sweep.turns.size());
    EXPECT_TRUE(doc.at("compliance").is_null());
    EXPECT_TRUE(doc.at("analysis").is_null());
}

TEST(RunJson, RefusesTurningPointsOfAnotherSweep) {
    auto bank = internalBankOf(2, 1, 0.01);
    RunInputs inputs;
    // No sweep of this bank was run, and 12.34567 MHz is not one of its turning points. The
    // refusal must leave the text empty, so that no half-written document can be taken for a
    // result.
    const RunJson json =
        runJson(completedRun(inputs, *bank, 2, {{12.34567, 1, TurnKind::Max, 0}}), std::nullopt);
    EXPECT_NE(json.error, "");
    EXPECT_EQ(json.text, "");
}

} // namespace
} // namespace bypass
