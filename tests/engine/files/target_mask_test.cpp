/*
 * Checks masks that give a target impedance over frequency: how they interpolate, how they are
 * read and when they fall short of a band. Masks are built directly where the arithmetic is
 * tested, and come from text or from a file on disk where the reader is. A read returns a mask and
 * an error together, and an empty error means success. The refused texts are compared by their
 * whole message, so a change of wording must be made here too.
 */
#include "engine/files/target_mask.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bypass {
namespace {

TEST(TargetMask, InterpolatesInLogFrequencyAndLogImpedanceAndHoldsTheEnds) {
    const TargetMask mask{{{1e6, 0.01}, {1e8, 1.0}}};
    // Outside its points a mask keeps the value of the nearest end instead of extending the slope.
    EXPECT_DOUBLE_EQ(mask.at(1e5), 0.01);
    EXPECT_DOUBLE_EQ(mask.at(1e9), 1.0);
    // Half-way in log f is half-way in log Z: sqrt(0.01 x 1).
    EXPECT_NEAR(mask.at(1e7), 0.1, 1e-15);
    // 10^6.25 lies 0.25 of the two decades' 2, an eighth of the way. log Z runs from -2 to 0, so
    // an eighth gives -1.75.
    EXPECT_NEAR(mask.at(std::pow(10.0, 6.25)), std::pow(10.0, -1.75), 1e-15);
    // Of the two points only 1e6 lies between 1e5 and 1e7.
    EXPECT_EQ(mask.cornersWithin(1e5, 1e7), std::vector<double>{1e6});
    EXPECT_DOUBLE_EQ(flatTarget(0.3).at(12345), 0.3);
}

// A first line that is not numeric passes as a header. Blank lines, spaces around a field and
// mixed line ends do no harm.
TEST(TargetMask, ReadsAHeaderAndPoints) {
    const TargetMaskRead read =
        readTargetMaskText("frequency_Hz, ohm\r\n1e6, 0.01\n\n 1e7 ,0.02\n1e8,0.5\n", "m.csv");
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.mask.points.size(), 3U);
    EXPECT_EQ(read.mask.points[1], std::make_pair(1e7, 0.02));
}

struct BadMask {
    std::string name, text, message;
};
class RefusedMasks : public testing::TestWithParam<BadMask> {};

// The tab in the file's name must come out as a backslash and a t.
TEST_P(RefusedMasks, NameTheFileTheLineAndTheReason) {
    EXPECT_EQ(readTargetMaskText(GetParam().text, "bad\tmask.csv").error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    TargetMask, RefusedMasks,
    testing::Values(
        BadMask{"Empty", "frequency_Hz, ohm\n",
                "Error in target mask file \"bad\\tmask.csv\": the file holds no point"},
        BadMask{"Unsorted", "1e6,0.1\n1e5,0.1\n",
                "Error in target mask file \"bad\\tmask.csv\", line 2: the frequencies must rise "
                "from line to line"},
        BadMask{"Repeated", "1e6,0.1\n1e6,0.2\n",
                "Error in target mask file \"bad\\tmask.csv\", line 2: the frequency repeats the "
                "one before"},
        BadMask{"ZeroOhm", "1e6,0\n",
                "Error in target mask file \"bad\\tmask.csv\", line 1: the impedance must be "
                "greater than 0"},
        BadMask{"NegativeHz", "-1e6,0.1\n",
                "Error in target mask file \"bad\\tmask.csv\", line 1: the frequency must be "
                "greater than 0"},
        BadMask{
            "Text", "1e6,0.1\nabc,0.1\n",
            "Error in target mask file \"bad\\tmask.csv\", line 2: the frequency is not a number"},
        BadMask{"ThreeFields", "1e6,0.1,3\n",
                "Error in target mask file \"bad\\tmask.csv\", line 1: a mask line holds two "
                "fields: frequency_Hz, ohm"}),
    [](const testing::TestParamInfo<BadMask>& info) { return info.param.name; });

// A folder is refused with a reason, and a plain file in it is then read.
TEST(TargetMask, ReadsOnlyARegularFile) {
    const auto folder = makeScratchFolder("bypass_mask");
    const TargetMaskRead read = readTargetMask(folder.string());
    EXPECT_NE(read.error.find("not a regular file"), std::string::npos) << read.error;
    writeFile(folder / "mask.csv", "1e6,0.1\n1e8,1\n");
    EXPECT_EQ(readTargetMask((folder / "mask.csv").string()).mask.points.size(), 2U);
}

// A band that ends exactly on the first and last points is covered and gives an empty text. Beyond
// them the mask still answers with its end values, so the warning is what tells the user.
TEST(TargetMask, WarnsWhenTheBandReachesPastIt) {
    const TargetMask mask{{{1e6, 0.01}, {1e8, 1.0}}};
    EXPECT_EQ(maskCoverageWarning(mask, 1e6, 1e8, "m"), "");
    EXPECT_NE(maskCoverageWarning(mask, 1e5, 1e8, "m").find("below its first point"),
              std::string::npos);
    EXPECT_NE(maskCoverageWarning(mask, 1e6, 1e9, "m").find("above its last point"),
              std::string::npos);
}

} // namespace
} // namespace bypass
