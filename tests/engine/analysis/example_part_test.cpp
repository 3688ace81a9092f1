// The example maker-style file in examples/ is what its generator writes, and
// fits to the part it was made from.
#include "engine/analysis/touchstone_part.h"
#include "engine/files/touchstone.h"
#include "examples/example_part.h"

#include "tests/scratch_folder.h"

#include "tests/file_problem_text.h"

#include <gtest/gtest.h>

namespace bypass {
namespace {

const std::string examplePath = BYPASSCALC_EXAMPLES_DIR "/example-100nF-0402.s2p";

std::vector<std::string> commentLines(const std::string& text) {
    std::vector<std::string> comments;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        std::string line = text.substr(start, end - start);
        if (line.rfind("!", 0) == 0 || line.rfind("#", 0) == 0) {
            comments.push_back(line);
        }
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return comments;
}

// Compared as numbers, so that a last-digit difference of another maths
// library does not count; the comments and the option line as text.
TEST(ExamplePart, FileIsWhatTheGeneratorWrites) {
    const std::string committed = readFile(examplePath);
    const std::string generated = examplePartTouchstone();
    ASSERT_FALSE(committed.empty()) << examplePath;
    EXPECT_EQ(commentLines(committed), commentLines(generated));
    TouchstoneRead fromFile = readTouchstoneText(committed, 2, examplePath);
    TouchstoneRead fromGenerator = readTouchstoneText(generated, 2, "generated");
    ASSERT_EQ(messageOf(fromFile.problem), "");
    ASSERT_EQ(messageOf(fromGenerator.problem), "");
    ASSERT_EQ(fromFile.data.pointCount(), 240u);
    EXPECT_EQ(fromFile.data.frequencies, fromGenerator.data.frequencies);
    ASSERT_EQ(fromFile.data.values.size(), fromGenerator.data.values.size());
    for (size_t k = 0; k < fromFile.data.values.size(); ++k) {
        EXPECT_LE(std::abs(fromFile.data.values[k] - fromGenerator.data.values[k]),
                  1e-12 * std::abs(fromGenerator.data.values[k]))
            << k;
    }
}

TEST(ExamplePart, FitsTheMadeUpPart) {
    TouchstonePart part = fitTouchstonePart(examplePath, {});
    ASSERT_EQ(part.error, "");
    // Made from 100 nF (a little less near resonance), 0.4 nH, 15 mOhm rising
    // with frequency, plus dielectric loss.
    EXPECT_NEAR(part.fit.capacitance, 100e-9, 5e-9);
    EXPECT_NEAR(part.fit.inductance, 0.4e-9, 0.02e-9);
    EXPECT_GT(part.fit.resistance, 0.015);
    EXPECT_LT(part.fit.resistance, 0.02);
    EXPECT_LT(part.fit.largestDeviationDb, poorFitDeviationDb);
    EXPECT_EQ(part.fit.warning, "");
    // As examples/README.md shows it.
    EXPECT_EQ(part.listLine, "1, 0.0985236, 0.395366, 0.0173221, example-100nF-0402");
    EXPECT_LE(part.fit.largestDeviationDb, part.fit.leastDeviationDb + tieMarginDb + 1e-9);

    // The least-squares fit, as it was before the minimax fit, for
    // --fit-method least-squares.
    TouchstonePartOptions leastSquares;
    leastSquares.method = FitMethod::LeastSquares;
    const TouchstonePart before = fitTouchstonePart(examplePath, leastSquares);
    ASSERT_EQ(before.error, "");
    EXPECT_EQ(before.listLine, "1, 0.0982031, 0.398278, 0.017295, example-100nF-0402");
    EXPECT_GT(before.fit.largestDeviationDb, part.fit.leastDeviationDb)
        << "the least-squares fit's largest deviation is no smaller than the least";
}

} // namespace
} // namespace bypass
