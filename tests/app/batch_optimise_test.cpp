// bypasscalc-batch --optimise, in process: what it prints, writes and
// refuses, with its exit status.
#include "app/batch_optimise.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace bypass {
namespace {

// Runs the optimiser in process on a library of four capacitors and compares its exit status,
// printed text and written files with fixed answers. SetUp fills a folder with lib.txt and
// mask.csv, at() turns a name into a path there, and run() puts the library and a band of 3e5 to
// 5e8 Hz ahead of a test's own options. The outcome carries standard output and error as strings,
// while the JSON and list files are read back from the folder. Status 0 goes with a bank found, 3
// with a target that no bank holds, and 1 or 2 with a refused run.
const char* const libraryText = "Candidates\r\nstartdata\r\n"
                                "6, 10, 2, 0.005, bulk 10u\r\n"
                                "6, 1, 0.8, 0.01, mid 1u\r\n"
                                "6, 0.1, 0.5, 0.02, small 100n\r\n"
                                "6, 0.01, 0.4, 0.05, tiny 10n\r\n";

class OptimiseBatch : public testing::Test {
  protected:
    void SetUp() override {
        folder = makeScratchFolder("bypass_optimise");
        writeFile(folder / "lib.txt", libraryText);
        writeFile(folder / "mask.csv", "frequency_Hz, ohm\n1e6, 0.02\n1e8, 0.2\n");
    }
    std::string at(const char* name) const { return (folder / name).string(); }
    OptimiseBatchOutcome run(std::vector<std::string> extra) const {
        std::vector<std::string> arguments{"--optimise", at("lib.txt"), "--band", "3e5,5e8"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runOptimiseBatch(arguments, nullptr);
    }
    std::filesystem::path folder;
};

TEST_F(OptimiseBatch, PrintsTheBankAndWritesTheListAndTheJson) {
    const OptimiseBatchOutcome outcome = run(
        {"--target-mask", at("mask.csv"), "--write-list", at("out.txt"), "--json", at("out.json")});
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.err;
    // Three lines for four entries: the 0.1 uF part gets a count of 0 and is left out here, while
    // the written list below keeps it.
    EXPECT_EQ(outcome.out, "2, 10, 2, 0.005, bulk 10u\n6, 1, 0.8, 0.01, mid 1u\n"
                           "3, 0.01, 0.4, 0.05, tiny 10n\n");
    EXPECT_NE(outcome.err.find("Status: optimal\nObjective: count = 11, lower bound 11\n"),
              std::string::npos)
        << outcome.err;
    // The written list keeps the library's heading, order and CRLF line ends, and only the counts
    // change.
    EXPECT_EQ(readFile(at("out.txt")), "Candidates\r\nstartdata\r\n"
                                       "2, 10, 2, 0.005, bulk 10u\r\n"
                                       "6, 1, 0.8, 0.01, mid 1u\r\n"
                                       "0, 0.1, 0.5, 0.02, small 100n\r\n"
                                       "3, 0.01, 0.4, 0.05, tiny 10n\r\n");
    const auto json = nlohmann::json::parse(readFile(at("out.json")));
    EXPECT_EQ(json["status"], "optimal");
    EXPECT_EQ(json["objective"], "count");
    EXPECT_EQ(json["objective_value"], 11);
    EXPECT_EQ(json["lower_bound"], 11);
    // One count per library entry in library order, so the unused third entry holds its place with
    // a 0.
    EXPECT_EQ(json["counts"], nlohmann::json::array({2, 6, 0, 3}));
    EXPECT_EQ(json["total_count"], 11);
    // A ratio of 1 is the target itself, so a bank that holds it cannot go above 1.
    EXPECT_LE(json["worst_ratio"].get<double>(), 1.0);
    EXPECT_GT(json["worst_frequency_hz"].get<double>(), 3e5);
    EXPECT_GT(json["nodes"].get<long long>(), 0);
    EXPECT_TRUE(json.contains("seconds"));
}

TEST_F(OptimiseBatch, SameAnswerOnAnyThreadCount) {
    const OptimiseBatchOutcome one =
        run({"--target-mask", at("mask.csv"), "--threads", "1", "--json", at("one.json")});
    const OptimiseBatchOutcome four =
        run({"--target-mask", at("mask.csv"), "--threads", "4", "--json", at("four.json")});
    ASSERT_EQ(one.exitStatus, 0);
    EXPECT_EQ(one.out, four.out);
    auto a = nlohmann::json::parse(readFile(at("one.json")));
    auto b = nlohmann::json::parse(readFile(at("four.json")));
    // Elapsed time differs from run to run, so it is dropped before the comparison. The rest must
    // match, the node count included.
    a.erase("seconds");
    b.erase("seconds");
    EXPECT_EQ(a, b);
}

TEST_F(OptimiseBatch, InfeasibleNamesTheFrequencyAndExitsThree) {
    const OptimiseBatchOutcome outcome = run({"--target", "0.001", "--json", at("out.json")});
    EXPECT_EQ(outcome.exitStatus, 3);
    // Without a bank there is nothing to print, but the JSON is still written and its ratio shows
    // the miss.
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("No bank within the limits holds the target at"), std::string::npos);
    const auto json = nlohmann::json::parse(readFile(at("out.json")));
    EXPECT_EQ(json["status"], "infeasible");
    EXPECT_GT(json["worst_ratio"].get<double>(), 1.0);
}

struct BadRun {
    // Becomes part of the GoogleTest name, so it must be unique in the table and hold no spaces or
    // punctuation.
    std::string name;
    std::vector<std::string> options;
    int status;
    std::string message;
};
class RefusedOptimiseRuns : public OptimiseBatch, public testing::WithParamInterface<BadRun> {};

TEST_P(RefusedOptimiseRuns, RefuseBeforeWritingAnything) {
    std::vector<std::string> options = GetParam().options;
    // A leading @ marks a file in the test's folder. The table is built before SetUp has made that
    // folder, so the path is filled in here: "@mask.csv" becomes folder/mask.csv.
    for (std::string& option : options) {
        if (option.rfind("@", 0) == 0) {
            option = at(option.substr(1).c_str());
        }
    }
    // Both outputs are asked for in every row, or their absence afterwards would prove nothing.
    // JsonOverTheMask also needs the --json name to clash with.
    options.insert(options.end(), {"--json", at("out.json"), "--write-list", at("out.txt")});
    const OptimiseBatchOutcome outcome = run(options);
    EXPECT_EQ(outcome.exitStatus, GetParam().status) << outcome.err;
    EXPECT_NE(outcome.err.find(GetParam().message), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.json"));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.txt"));
}

// Bad option values and combinations end with 2, file troubles with 1. In JsonOverTheMask the mask
// out.json does not exist, yet the message expected is the one about the clash of names.
INSTANTIATE_TEST_SUITE_P(
    OptimiseBatch, RefusedOptimiseRuns,
    testing::Values(
        BadRun{"NoTarget", {}, 2, "one of --target"},
        BadRun{
            "BadObjective", {"--target", "0.05", "--objective", "size"}, 2, "--objective must be"},
        BadRun{
            "CostWithoutCosts", {"--target", "0.05", "--objective", "cost"}, 2, "entry 1 has no"},
        BadRun{"MaxTotalZero", {"--target", "0.05", "--max-total", "0"}, 2, "--max-total"},
        BadRun{"BadTimeLimit", {"--target", "0.05", "--time-limit", "-1"}, 2, "--time-limit"},
        BadRun{"MaskMissing", {"--target-mask", "@none.csv"}, 1, "Cannot open input file"},
        BadRun{"JsonOverTheMask", {"--target-mask", "@out.json"}, 1, "it is an input of this run"},
        BadRun{"BothTargets", {"--target", "0.05", "--target-mask", "@mask.csv"}, 2, "excludes"}),
    [](const testing::TestParamInfo<BadRun>& info) { return info.param.name; });

TEST_F(OptimiseBatch, RefusesABandOutsideTheRange) {
    // Called directly because run() would put its own --band first. The high end, 1e8, lies inside
    // the band the other tests use, so the low end of 1e4 is what is refused.
    const OptimiseBatchOutcome outcome = runOptimiseBatch(
        {"--optimise", at("lib.txt"), "--band", "1e4,1e8", "--target", "0.05"}, nullptr);
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_NE(outcome.err.find("--band must lie within"), std::string::npos);
}

TEST_F(OptimiseBatch, RefusesALibraryThatTheListReaderRefuses) {
    writeFile(folder / "bad.txt", "startdata\n1, 0, 1, 1\n");
    const OptimiseBatchOutcome outcome = runOptimiseBatch(
        {"--optimise", at("bad.txt"), "--band", "1e6,1e8", "--target", "0.05"}, nullptr);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.err.find("line 2: the capacitance must be greater than 0"), std::string::npos)
        << outcome.err;
}

} // namespace
} // namespace bypass
