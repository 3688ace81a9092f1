/*
 * Checks the Monte Carlo tolerance options and the study they start. A table of bad option lines
 * goes through BatchCommandLine, and each must end as a usage error with its exact text, while the
 * two number readers are called directly with good input. The study runs on a small net built in
 * code, once per worker pool, and its printed text and envelope file must be the same bytes
 * whatever the number of threads. The last test takes the tolerances out of that net to see the
 * refusal.
 */
#include "app/batch_options.h"
#include "app/batch_tolerance.h"
#include "engine/sweep/worker_pool.h"
#include "engine/tolerance/yield_text.h"
#include "tests/app/command_line.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bypass {
namespace {

using testing_support::words;

struct BadToleranceOption {
    const char* name;
    const char* arguments;
    const char* message;
};

class ToleranceOptionsRefuse : public testing::TestWithParam<BadToleranceOption> {};

// The message is compared whole, so a change of wording in the program needs the same change in
// the table.
TEST_P(ToleranceOptionsRefuse, AsAUsageError) {
    BatchCommandLine commandLine;
    const BatchParse parse = commandLine.parse(words(GetParam().arguments));
    EXPECT_EQ(parse.action, BatchAction::UsageError);
    EXPECT_EQ(parse.usageError, GetParam().message);
}

// The trailing blank parts this text from the literal the compiler joins to it; without it 0.1 and
// --target would become one word. These options are good ones, so the usage error comes from what
// a row adds.
#define RUN "--output r.txt --values 3 --caps 2 --resistance 0.1 "
// Some rows sit one step past a limit: 10000001 boards against 10000000, and the seed
// 18446744073709551616, which is 2 to the power 64 and one more than 64 bits hold. The names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ToleranceOptionsRefuse,
    testing::Values(
        BadToleranceOption{"NoBoards", RUN "--target 0.1 --monte-carlo 0",
                           "--monte-carlo: The number of boards must be from 1 to 10000000, not 0"},
        BadToleranceOption{"TooManyBoards", RUN "--target 0.1 --monte-carlo 1e7.5",
                           "--monte-carlo: The number of boards \"1e7.5\" is not a number"},
        BadToleranceOption{"BeyondTenMillion", RUN "--target 0.1 --monte-carlo 10000001",
                           "--monte-carlo: The number of boards must be from 1 to 10000000, not "
                           "10000001"},
        BadToleranceOption{"FractionOfABoard", RUN "--target 0.1 --monte-carlo 2.5",
                           "--monte-carlo: The number of boards must be a whole number, not 2.5"},
        BadToleranceOption{"SeedNotWhole", RUN "--target 0.1 --monte-carlo 5 --seed 1.5",
                           "--seed: The seed \"1.5\" is not a whole number (0 to "
                           "18446744073709551615)"},
        BadToleranceOption{"SeedNegative", RUN "--target 0.1 --monte-carlo 5 --seed -3",
                           "--seed: The seed \"-3\" is not a whole number (0 to "
                           "18446744073709551615)"},
        BadToleranceOption{"SeedTooLarge",
                           RUN "--target 0.1 --monte-carlo 5 --seed 18446744073709551616",
                           "--seed: The seed \"18446744073709551616\" is beyond "
                           "18446744073709551615"},
        BadToleranceOption{"NoTarget", RUN "--monte-carlo 5",
                           "--monte-carlo needs a target: --target or --target-from"},
        BadToleranceOption{"NoNet", RUN "--target 0.1 --monte-carlo 5",
                           "--monte-carlo needs the tolerances of a net file: --net FILE"},
        BadToleranceOption{"SeedAlone", RUN "--seed 4", "--seed goes with --monte-carlo"},
        BadToleranceOption{"EnvelopeAlone", RUN "--envelope e.csv",
                           "--envelope goes with --monte-carlo"}),
    [](const testing::TestParamInfo<BadToleranceOption>& info) { return info.param.name; });

TEST(ToleranceOptions, ReadTheBoardsAndTheWholeSeed) {
    std::int64_t boards = 0;
    EXPECT_EQ(readBoardCount("10000", boards), "");
    EXPECT_EQ(boards, 10000);
    EXPECT_EQ(readBoardCount("1e7", boards), "");
    EXPECT_EQ(boards, 10000000);
    // The largest seed must come back digit for digit. Read through a double it would round up to
    // 18446744073709551616, so the equality shows that all 64 bits are kept.
    std::uint64_t seed = 0;
    EXPECT_EQ(readSeed("18446744073709551615", seed), "");
    EXPECT_EQ(seed, 18446744073709551615ULL);
    EXPECT_EQ(readSeed(" 0 ", seed), "");
    EXPECT_EQ(seed, 0u);
}

// Two values with a VRM, tolerances on every part.
struct TwoValueNet {
    std::unique_ptr<CapacitorBank> bank = std::make_unique<CapacitorBank>();
    PowerNet net;
    TwoValueNet() {
        bank->count[1] = 4;
        bank->capacitance[1] = 1e-6;
        bank->inductance[1] = 1e-9;
        bank->resistance[1] = 0.01;
        bank->count[2] = 2;
        bank->capacitance[2] = 10e-9;
        bank->inductance[2] = 0.5e-9;
        bank->resistance[2] = 0.05;
        net.fileName = "rail.toml";
        net.vrm = VrmModel{};
        net.vrm->resistanceOhms = 0.003;
        net.vrm->inductanceHenries = 10e-9;
        // Tolerances are fractions, where 0.2 is 20 %; checkToleranceNet takes values from 0 up to
        // but not including 1.
        net.tolerance.capacitance = 0.2;
        net.tolerance.esl = 0.1;
    }
};

TEST(ToleranceStudy, PrintsAndWritesTheSameBytesOnOneThreadAndOnAll) {
    const TwoValueNet rail;
    const std::filesystem::path folder = makeScratchFolder("tolerance_study");
    ToleranceRequest request;
    request.boards = 300;
    request.seed = 77;
    request.seedGiven = true;
    const SweepRange range{5, 10, 0.0001};
    WorkerPool one(1), all(hardwareThreadCount());
    std::vector<std::string> printed, written;
    for (WorkerPool* pool : {&one, &all}) {
        // The file is read back inside the loop, so nothing is lost where the machine has one
        // hardware thread and both pools lead to the same name.
        request.envelopeFile = (folder / ("envelope" + std::to_string(pool->size()) + ".csv"));
        const ToleranceStudy study =
            runToleranceStudy(request, *rail.bank, 2, rail.net, range, {}, 0.05, 200, pool);
        ASSERT_TRUE(study.errors.empty()) << study.errors.front();
        ASSERT_TRUE(study.result.has_value());
        printed.push_back(study.printed);
        written.push_back(readFile(request.envelopeFile));
    }
    EXPECT_EQ(printed[0], printed[1]);
    EXPECT_EQ(written[0], written[1]);
    EXPECT_NE(printed[0].find("seed 77,"), std::string::npos);
    EXPECT_NE(printed[0].find("yield: "), std::string::npos);
    // The header and a row for each of the 1001 grid frequencies, CR LF ended.
    EXPECT_EQ(written[0].rfind(std::string(envelopeCsvHeader) + "\r\n", 0), 0u);
    size_t rows = 0;
    // Each hit is stepped over by the two characters of its CR LF. The range of 5 decades at 200
    // points each gives 5 * 200 + 1 = 1001 rows, and the header makes 1002.
    for (size_t at = 0; (at = written[0].find("\r\n", at)) != std::string::npos; at += 2) {
        ++rows;
    }
    EXPECT_EQ(rows, 1002u);
}

TEST(ToleranceStudy, ANetWithoutTolerancesIsRefusedSayingSo) {
    TwoValueNet rail;
    rail.net.tolerance = ToleranceSpec{};
    ToleranceRequest request;
    request.boards = 10;
    EXPECT_EQ(checkToleranceNet(request, rail.net),
              "--monte-carlo needs tolerances: the net file \"rail.toml\" has no [tolerance] table "
              "and no part with a tolerance");
    // 1.0 is the smallest value refused at the upper end, as the bound itself is excluded.
    rail.net.tolerance.esr = 1.0;
    EXPECT_NE(checkToleranceNet(request, rail.net).find("must be at least 0 and below 1"),
              std::string::npos);
}

} // namespace
} // namespace bypass
