// From a known R-L-C through a Touchstone file and back: written with the
// writer in every unit, parameter and format, read, turned into the part's
// impedance and fitted.
#include "engine/analysis/part_impedance.h"
#include "engine/analysis/rlc_fit.h"
#include "engine/analysis/touchstone_part.h"
#include "engine/files/list_file.h"
#include "engine/files/list_line.h"
#include "engine/files/touchstone.h"

#include "tests/engine/series_rlc.h"
#include "tests/scratch_folder.h"

#include "tests/file_problem_text.h"

#include <gtest/gtest.h>

#include <memory>

namespace bypass {
namespace {

// One round trip: how the file is to be written, and the part whose values the fit must give back.
// It is filled by position, so a field moved here must move in those lists too.
struct Measurement {
    std::string name;
    int ports;
    TouchstoneParameter parameter;
    TwoPortConnection connection;
    FrequencyUnit unit;
    TouchstoneFormat format;
    double referenceResistance;
    SeriesRlc part;
};

// Nests kinds, units and formats, 7 x 4 x 3 = 84 cases, while reference resistance and part rotate
// with the running index instead of multiplying the cases.
std::vector<Measurement> everyCombination() {
    struct Kind {
        const char* name;
        int ports;
        TouchstoneParameter parameter;
        TwoPortConnection connection;
    };
    // A lone shunt impedance has no finite Y matrix and a lone series impedance no finite Z
    // matrix, which is why the two-port rows pair shunt with S and Z, and series with S and Y.
    const Kind kinds[] = {
        {"OnePortS", 1, TouchstoneParameter::S, TwoPortConnection::ShuntThrough},
        {"OnePortY", 1, TouchstoneParameter::Y, TwoPortConnection::ShuntThrough},
        {"OnePortZ", 1, TouchstoneParameter::Z, TwoPortConnection::ShuntThrough},
        {"ShuntS", 2, TouchstoneParameter::S, TwoPortConnection::ShuntThrough},
        {"ShuntZ", 2, TouchstoneParameter::Z, TwoPortConnection::ShuntThrough},
        {"SeriesS", 2, TouchstoneParameter::S, TwoPortConnection::SeriesThrough},
        {"SeriesY", 2, TouchstoneParameter::Y, TwoPortConnection::SeriesThrough},
    };
    const std::pair<FrequencyUnit, const char*> units[] = {{FrequencyUnit::Hz, "Hz"},
                                                           {FrequencyUnit::kHz, "kHz"},
                                                           {FrequencyUnit::MHz, "MHz"},
                                                           {FrequencyUnit::GHz, "GHz"}};
    const std::pair<TouchstoneFormat, const char*> formats[] = {
        {TouchstoneFormat::RealImaginary, "RI"},
        {TouchstoneFormat::MagnitudeAngle, "MA"},
        {TouchstoneFormat::DecibelAngle, "DB"}};
    // Parts whose self-resonances spread over the band: 25 MHz, 1.45 MHz, 318 MHz.
    const SeriesRlc parts[] = {
        {100e-9, 0.4e-9, 0.015}, {10e-6, 1.2e-9, 0.003}, {1e-9, 0.25e-9, 0.1}};
    const double resistances[] = {50, 25, 1, 75.5};
    std::vector<Measurement> all;
    for (const Kind& kind : kinds) {
        for (const auto& [unit, unitName] : units) {
            for (const auto& [format, formatName] : formats) {
                // The index picks resistance and part by remainder. As 4 and 3 share no factor,
                // the twelve cases of a kind meet each resistance with each part once: n = 5 gives
                // 25 ohm with the 1 nF part. The inner loop has three formats, so n % 3 is also
                // the format's index, and RI goes with the 100 nF part throughout.
                const size_t n = all.size();
                // googletest takes only letters, digits and underscores in the name of a
                // parameterized case and wants each name unique, hence the joined parts, such as
                // OnePortS_Hz_RI.
                all.push_back({std::string(kind.name) + "_" + unitName + "_" + formatName,
                               kind.ports, kind.parameter, kind.connection, unit, format,
                               resistances[n % 4], parts[n % 3]});
            }
        }
    }
    return all;
}

// Computes the part's impedance at each frequency, turns it into the network of a part in a
// fixture and writes that as file text, so the fit can be held against values known beforehand.
std::string measuredFile(const Measurement& m) {
    TouchstoneData data;
    data.ports = m.ports;
    data.options = {m.unit, m.parameter, m.format, m.referenceResistance};
    // Six decades at 20 points each plus the end point make 121 frequencies, the count both
    // round-trip tests expect back.
    data.frequencies = logFrequencies(1e4, 1e10, 20);
    for (double f : data.frequencies) {
        auto values = fixtureNetwork(seriesRlcImpedance(m.part, f), m.referenceResistance, m.ports,
                                     m.parameter, m.connection);
        data.values.insert(data.values.end(), values.begin(), values.end());
    }
    TouchstoneText written = touchstoneText(data, {"known R-L-C " + m.name});
    // EXPECT, as googletest's ASSERT macros return without a value and do not compile in a
    // function that returns a string.
    EXPECT_EQ(written.error, "");
    return written.text;
}

class TouchstoneFitTest : public testing::TestWithParam<Measurement> {};

TEST_P(TouchstoneFitTest, GivesBackTheKnownRlc) {
    const Measurement& m = GetParam();
    TouchstoneRead read = readTouchstoneText(measuredFile(m), m.ports, m.name);
    ASSERT_EQ(messageOf(read.problem), "");
    PartImpedance impedance = partImpedance(read.data, m.connection);
    ASSERT_EQ(impedance.error, "");
    RlcFit fit = fitSeriesRlc(impedance.frequencies, impedance.impedances);
    ASSERT_EQ(fit.error, "");
    EXPECT_NEAR(fit.capacitance, m.part.capacitance, 1e-3 * m.part.capacitance);
    EXPECT_NEAR(fit.inductance, m.part.inductance, 1e-3 * m.part.inductance);
    EXPECT_NEAR(fit.resistance, m.part.resistance, 1e-3 * m.part.resistance);
    const double resonance = 1 / (2 * pi * std::sqrt(m.part.capacitance * m.part.inductance));
    EXPECT_NEAR(fit.resonantFrequency, resonance, 1e-3 * resonance);
    EXPECT_LT(fit.largestDeviationDb, 1e-3);
    EXPECT_FALSE(fit.poorFit);
    EXPECT_EQ(fit.warning, "");
    EXPECT_EQ(fit.pointCount, 121u);
}

INSTANTIATE_TEST_SUITE_P(EveryUnitParameterAndFormat, TouchstoneFitTest,
                         testing::ValuesIn(everyCombination()),
                         [](const testing::TestParamInfo<Measurement>& info) {
                             return info.param.name;
                         });

// The whole road from a file on disk to a list line that the list reader takes.
TEST(TouchstonePart, FileGivesAListLineTheListReaderReadsBack) {
    const std::filesystem::path folder = makeScratchFolder("touchstone_part");
    Measurement m{"shunt",
                  2,
                  TouchstoneParameter::S,
                  TwoPortConnection::ShuntThrough,
                  FrequencyUnit::Hz,
                  TouchstoneFormat::RealImaginary,
                  50,
                  SeriesRlc{4.7e-6, 0.9e-9, 0.006}};
    const std::string path = (folder / "X5R 4u7, 0603.s2p").string();
    writeFile(path, measuredFile(m));
    TouchstonePartOptions options;
    options.count = 3;
    TouchstonePart part = fitTouchstonePart(path, options);
    ASSERT_EQ(part.error, "");
    // The line holds count, uF, nH, ohm and the file's name without its extension. The comma in
    // the name has become an underscore, as the list reader would drop a comma from the note.
    EXPECT_EQ(part.listLine, "3, 4.7, 0.9, 0.006, X5R 4u7_ 0603");
    // rfind with position 0 matches only at the start, so any text after this is left open.
    EXPECT_EQ(part.summary.rfind("C = 4.7 uF, ESL = 0.9 nH, ESR = 0.006 ohm, self-resonance "
                                 "2.44709 MHz, largest deviation 0.00 dB over 121 points",
                                 0),
              0u)
        << part.summary;

    // The list already holds one entry, so the appended line must come back as value 2.
    const std::string list = "Bank for U3\r\nstartdata\r\n2, 0.1, 0.5, 0.02\r\n";
    ListAppendPlan plan = planListAppend(list, {part.listLine});
    ASSERT_EQ(plan.error, "");
    ListFileReader file = listFileFromText(applyListAppend(list, plan));
    std::string comments;
    ASSERT_TRUE(readListComments(file, comments));
    auto bank = std::make_unique<CapacitorBank>();
    ListEntries entries = readListEntries(file, *bank);
    ASSERT_EQ(entries.error, "");
    ASSERT_EQ(entries.valueCount, 2);
    EXPECT_EQ(bank->count[2], 3);
    // The list line carries rounded decimal text, so the values match closely, not bit for bit.
    EXPECT_NEAR(bank->capacitance[2], part.fit.capacitance, 5e-6 * part.fit.capacitance);
    EXPECT_NEAR(bank->inductance[2], part.fit.inductance, 5e-6 * part.fit.inductance);
    EXPECT_NEAR(bank->resistance[2], part.fit.resistance, 5e-6 * part.fit.resistance);
    EXPECT_EQ(bank->notes[2], " X5R 4u7_ 0603");
}

TEST(TouchstonePart, ErrorsNameTheFile) {
    const std::filesystem::path folder = makeScratchFolder("touchstone_part");
    const std::string bad = (folder / "bad.s1p").string();
    writeFile(bad, "# HZ Z RI R 1\n1 1 -1\n2 1 x\n");
    EXPECT_EQ(fitTouchstonePart(bad, {}).error,
              "Error in Touchstone file \"" + bad + "\", line 3: expected a number, found \"x\"");
    const std::string capacitive = (folder / "capacitive.s1p").string();
    // The reactance climbs from -9 to -5 ohm but stays below zero, so the data show no inductive
    // part.
    writeFile(capacitive, "# HZ Z RI R 1\n1 1 -9\n2 1 -8\n3 1 -7\n4 1 -6\n5 1 -5\n");
    EXPECT_EQ(
        fitTouchstonePart(capacitive, {})
            .error.rfind("Error in Touchstone file \"" + capacitive + "\": no inductive region", 0),
        0u);
    const std::string open = (folder / "open.s2p").string();
    // A shunt part's impedance has 1 - S21 in its denominator, so S21 = 1 leaves nothing to divide
    // by.
    writeFile(open, "# HZ S RI R 50\n1 0 0 1 0 1 0 0 0\n");
    EXPECT_EQ(fitTouchstonePart(open, {}).error,
              "Error in Touchstone file \"" + open +
                  "\": at 1 Hz the impedance cannot be computed: S21 is 1, so the shunt part is "
                  "an open circuit");
}

} // namespace
} // namespace bypass
