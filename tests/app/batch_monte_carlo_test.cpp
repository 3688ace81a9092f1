// bypasscalc-batch --monte-carlo from the command line to the files it writes.
#include "tests/app/batch_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace bypass {
namespace {

// Three entries; the net below refers to the last, 2 pieces of 0.001, by its number, 3.
const std::string list = "Rail U3\r\nstartdata\r\n4, 1, 1.0, 0.01\r\n3, 0.1, 0.6, 0.02\r\n"
                         "2, 0.001, 0.4, 0.08\r\n";
// The [tolerance] table sets the general spreads, and the [[part]] table gives entry 3 a
// capacitance tolerance of its own, 0.05 beside the general 0.2.
const std::string net = "[vrm]\nresistance_ohm = 0.002\ninductance_h = 2e-8\n"
                        "[plane]\ncapacitance_f = 2e-9\nloss_tangent = 0.02\n"
                        "[mounting]\ninductance_h = 3e-10\n"
                        "[tolerance]\ncapacitance = 0.2\nesl = 0.15\nesr = 0.3\nmounting = 0.2\n"
                        "[[part]]\nentry = 3\ntolerance = { capacitance = 0.05 }\n";

class BatchMonteCarlo : public BatchFolderTest {
  protected:
    BatchMonteCarlo() : BatchFolderTest("batch_monte_carlo") {}
    void SetUp() override {
        BatchFolderTest::SetUp();
        write("caps.txt", list);
        write("net.toml", net);
    }
};

// A macro rather than a constant, so that the compiler joins it to the literal that follows; the
// trailing space keeps the next option separate.
#define MONTE_CARLO                                                                                \
    "--output DIR/r.txt --list DIR/caps.txt --net DIR/net.toml --target 1.5 --monte-carlo 400 "

TEST_F(BatchMonteCarlo, OneThreadAndEveryCoreWriteTheSameBytes) {
    // Both runs write the same r.txt, so only the files with a name per run, and the printed
    // output, are compared.
    const BatchRun one = run(MONTE_CARLO "--threads 1 --envelope DIR/e1.csv --json DIR/r1.json");
    ASSERT_EQ(one.exitCode, 0) << one.err;
    const BatchRun all = run(MONTE_CARLO "--envelope DIR/e2.csv --json DIR/r2.json");
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(one.out, all.out);
    EXPECT_EQ(readFile(path("e1.csv")), readFile(path("e2.csv")));
    EXPECT_EQ(readFile(path("r1.json")), readFile(path("r2.json")));

    EXPECT_NE(one.out.find("Monte Carlo: 400 boards, seed 1 (the default)"), std::string::npos)
        << one.out;
    // The yield line, read field by field (std::regex trips the sanitizer build's warnings).
    const size_t at = one.out.find("yield: ");
    ASSERT_NE(at, std::string::npos) << one.out;
    // Starting values no valid yield line can give.
    int k = -1;
    double percent = -1, low = -1, high = -1;
    ASSERT_EQ(std::sscanf(one.out.c_str() + at,
                          "yield: %d of 400 boards meet the target (%lf %%, 95 %% interval %lf to "
                          "%lf %%)",
                          &k, &percent, &low, &high),
              4)
        << one.out;
    // The percentage is compared after rounding to three decimals. For k = 371, 371 / 400 x 1e5 is
    // 92750, which gives 92.75.
    EXPECT_DOUBLE_EQ(percent, std::round(k / 400.0 * 1e5) / 1e3);
    EXPECT_LE(low, percent);
    EXPECT_GE(high, percent);
    const std::string json = readFile(path("r1.json"));
    EXPECT_NE(json.find("\"tolerance\": {"), std::string::npos);
    EXPECT_NE(json.find("\"samples\": 400"), std::string::npos);
    EXPECT_NE(json.find("\"seed\": 1,"), std::string::npos);
}

TEST_F(BatchMonteCarlo, AnotherSeedDrawsOtherBoards) {
    // The largest 64-bit unsigned value, which must come back digit for digit in the output.
    const BatchRun first = run(MONTE_CARLO "--seed 18446744073709551615 --envelope DIR/a.csv");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const BatchRun second = run(MONTE_CARLO "--seed 2 --envelope DIR/b.csv");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(first.out.find("seed 18446744073709551615,"), std::string::npos);
    // The envelopes must differ, or the seed would not be reaching the draws.
    EXPECT_NE(readFile(path("a.csv")), readFile(path("b.csv")));
}

TEST_F(BatchMonteCarlo, ANetWithoutTolerancesIsRefusedBeforeAnythingIsWritten) {
    // Replaces the net file from SetUp with one that has no tolerance table.
    writeFile(folder / "net.toml", "[vrm]\nresistance_ohm = 0.002\ninductance_h = 2e-8\n");
    const BatchRun batch = run(MONTE_CARLO "--envelope DIR/e.csv");
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_NE(batch.err.find("--monte-carlo needs tolerances"), std::string::npos) << batch.err;
    // Neither the report nor the envelope may exist, so the refusal has to come before the first
    // write.
    EXPECT_FALSE(std::filesystem::exists(path("r.txt")));
    EXPECT_FALSE(std::filesystem::exists(path("e.csv")));
}

} // namespace
} // namespace bypass
