// The droop of several curves in one CSV: each row names its curve, a name
// quoted as RFC 4180 asks when it holds a comma, a quote or a line end; the
// numbers read back as the same doubles.
#include "engine/transient/transient_csv.h"

#include <gtest/gtest.h>

#include <string>

namespace bypass {
namespace {

struct NamedCase {
    const char* name;
    const char* curve;
    const char* written; // the first field of every row
};

class NamedTimePointsCsv : public testing::TestWithParam<NamedCase> {};

TEST_P(NamedTimePointsCsv, NamesEveryRowOfItsCurve) {
    const std::vector<TimePoint> first = {{0, 0}, {0, 0.25}, {1e-9, 0.1 + 0.2}};
    const std::vector<TimePoint> second = {{0, 0}, {2.5e-9, -1e-3}};
    const std::string text = namedTimePointsCsv(
        curvesDroopCsvHeader, {{GetParam().curve, first}, {"Red (run2.txt)", second}});
    const std::string name = GetParam().written;
    EXPECT_EQ(text, "curve,time_s,droop_v\r\n" + name + ",0,0\r\n" + name + ",0,0.25\r\n" + name +
                        ",1e-09,0.30000000000000004\r\n"
                        "Red (run2.txt),0,0\r\n"
                        "Red (run2.txt),2.5e-09,-0.001\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamedTimePointsCsv,
    testing::Values(NamedCase{"plain", "Black (run1.txt)", "Black (run1.txt)"},
                    NamedCase{"comma", "Black (a,b.txt)", "\"Black (a,b.txt)\""},
                    NamedCase{"quote", "Black (say \"hi\".txt)", "\"Black (say \"\"hi\"\".txt)\""},
                    NamedCase{"line_end", "Black (a\nb.txt)", "\"Black (a\nb.txt)\""},
                    NamedCase{"carriage_return", "Black (a\rb.txt)", "\"Black (a\rb.txt)\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NamedTimePointsCsvAlone, NoCurvesIsTheHeaderAlone) {
    EXPECT_EQ(namedTimePointsCsv(curvesDroopCsvHeader, {}), "curve,time_s,droop_v\r\n");
}

} // namespace
} // namespace bypass
