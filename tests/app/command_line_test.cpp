/*
 * Checks how the batch program's command line turns argument text into options, refusals and help.
 * The parsing tests split a line with words and hand it to a BatchCommandLine; parse returns the
 * action and the usage error, and the values read are then taken from options() of the same
 * object. Tables hold the spelling pairs and the refusals, so a new case is a new row. The other
 * tests cover stored values and defaults, the thread count reader on its own, and the help text
 * against the declared options.
 */
#include "app/batch_options.h"
#include "app/option_values.h"
#include "tests/app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bypass {
namespace {

using testing_support::words;

struct Spelling {
    const char* name;
    const char* separate; // --opt VALUE
    const char* joined;   // the same as --opt=VALUE
};

class OptionSpellings : public testing::TestWithParam<Spelling> {};

// Both spellings read into the same record.
TEST_P(OptionSpellings, WithBlankOrEqualsSignAreOne) {
    // One object per spelling, since the values read stay in the object and both sets are compared
    // below.
    BatchCommandLine separate;
    BatchCommandLine joined;
    const BatchParse a = separate.parse(words(GetParam().separate));
    const BatchParse b = joined.parse(words(GetParam().joined));
    // Both lines must be read without error first, or two equal refusals could pass as the same.
    ASSERT_EQ(a.usageError, "");
    ASSERT_EQ(b.usageError, "");
    EXPECT_EQ(a.action, b.action);
    const BatchOptions& x = separate.options();
    const BatchOptions& y = joined.options();
    EXPECT_EQ(x.reportFile, y.reportFile);
    EXPECT_EQ(x.fromList, y.fromList);
    EXPECT_EQ(x.listFile, y.listFile);
    EXPECT_EQ(x.valuesText, y.valuesText);
    EXPECT_EQ(x.frequencies.startExponent, y.frequencies.startExponent);
    EXPECT_EQ(x.frequencies.stepFraction, y.frequencies.stepFraction);
    EXPECT_EQ(x.threads, y.threads);
    EXPECT_EQ(x.results.targetOhms, y.results.targetOhms);
    EXPECT_EQ(x.results.pointsPerDecade, y.results.pointsPerDecade);
    EXPECT_EQ(x.results.csvFile, y.results.csvFile);
    EXPECT_EQ(x.fit.files, y.fit.files);
    EXPECT_EQ(x.fit.part.count, y.fit.part.count);
}

// Fit takes several files after one --fit, but the joined form carries one value, so it repeats
// the option: --fit=a.s2p --fit=b.s2p must give the same list of files as --fit a.s2p b.s2p. This
// repetition is not refused as an option given twice.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionSpellings,
    testing::Values(
        Spelling{"Run", "--output r.txt --values 3 --caps 2 --resistance 0.1 --start 5",
                 "--output=r.txt --values=3 --caps=2 --resistance=0.1 --start=5"},
        Spelling{"List", "--output r.txt --list caps.txt --step 0.001 --threads 3",
                 "--output=r.txt --list=caps.txt --step=0.001 --threads=3"},
        Spelling{"Results",
                 "--output r.txt --list c --csv z.csv --points-per-decade 20 --target 0.1",
                 "--output=r.txt --list=c --csv=z.csv --points-per-decade=20 --target=0.1"},
        Spelling{"Fit", "--fit a.s2p b.s2p --count 4", "--fit=a.s2p --fit=b.s2p --count=4"}),
    [](const testing::TestParamInfo<Spelling>& info) { return info.param.name; });

TEST(OptionValues, AreKeptAsTheyAreRead) {
    BatchCommandLine commandLine;
    const BatchParse parse =
        commandLine.parse(words("--output r.txt --values 3 --caps 2 --resistance 0.1 --start 5 "
                                "--end 10 --step .001 --threads 16 --comments x"));
    ASSERT_EQ(parse.usageError, "");
    ASSERT_EQ(parse.action, BatchAction::Run);
    const BatchOptions& options = commandLine.options();
    EXPECT_EQ(options.reportFile, "r.txt");
    EXPECT_FALSE(options.fromList);
    EXPECT_EQ(options.valuesText, "3");
    EXPECT_EQ(options.capsText, "2");
    EXPECT_EQ(options.resistanceText, "0.1");
    EXPECT_EQ(options.frequencies.startExponent, 5);
    EXPECT_EQ(options.frequencies.endExponent, 10);
    // .001 without its leading zero is read as 0.001, one of the two steps allowed. The stored
    // fraction is a hundredth of the option's number: 0.001 / 100 = 0.00001.
    EXPECT_EQ(options.frequencies.stepFraction, 0.00001);
    EXPECT_EQ(options.threads, 16);
    EXPECT_EQ(options.comments, "x");

    // A second object, so nothing read above can pass for a default.
    BatchCommandLine defaults;
    ASSERT_EQ(defaults.parse(words("--output r.txt --list c.txt")).usageError, "");
    EXPECT_TRUE(defaults.options().fromList);
    EXPECT_EQ(defaults.options().threads, 0) << "one worker per core";
    EXPECT_EQ(defaults.options().frequencies.startExponent, 6);
    EXPECT_EQ(defaults.options().frequencies.endExponent, 9);
}

struct Refusal {
    const char* name;
    const char* arguments;
    const char* message; // the whole message
};

class CommandLineRefusals : public testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefusals, SayWhatIsWrong) {
    BatchCommandLine commandLine;
    const BatchParse parse = commandLine.parse(words(GetParam().arguments));
    EXPECT_EQ(parse.action, BatchAction::UsageError);
    EXPECT_EQ(parse.usageError, GetParam().message);
}

// Many rows lack parts of a run or are wrong in more than one way, so they also fix which refusal
// comes first. "--output r --start 9" names no list and no values, yet --start is what is
// reported. "--fit a.s2p --contributors" has neither graph nor net, yet the clash with --fit wins.
// Limits are tried just outside: 0 and 1025 threads against 1 to 1024, start 4 and 9 against 5 to
// 8.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineRefusals,
    testing::Values(
        Refusal{"Nothing", "", "--output is required"},
        Refusal{"Unknown", "--output r --bogus 1", "unknown option --bogus"},
        Refusal{"NotAnOption", "--output r stray", "unknown option stray"},
        Refusal{"NoValue", "--list c --output", "--output needs a value"},
        Refusal{"Twice", "--output r --output s --list c", "--output given twice"},
        Refusal{"FlagTwice", "--output r --list c --target 1 --require-target --require-target",
                "--require-target given twice"},
        Refusal{"ListAndValues", "--output r --list c --caps 2",
                "--list cannot be combined with --values, --caps or --resistance"},
        Refusal{"Start", "--output r --start 9", "--start must be 5, 6, 7 or 8"},
        Refusal{"StartJoined", "--output=r --start=4", "--start must be 5, 6, 7 or 8"},
        Refusal{"End", "--output r --end 6", "--end must be 7, 8, 9 or 10"},
        Refusal{"Step", "--output r --step 1", "--step must be 0.01 or 0.001"},
        Refusal{"TwoTargets", "--output r --target 1 --target-from 1.8,3,5",
                "--target and --target-from both set the target; give one of them"},
        Refusal{"ThreadsZero", "--output r --threads 0",
                "--threads: The number of threads must be at least 1, not 0"},
        Refusal{"ThreadsTooMany", "--output r --threads 1025",
                "--threads: The number of threads must be at most 1024, not 1025"},
        Refusal{"ThreadsFraction", "--output r --threads 2.5",
                "--threads: The number of threads must be a whole number, not 2.5"},
        Refusal{"ThreadsNotANumber", "--output r --threads all",
                "--threads: The number of threads \"all\" is not a number"},
        Refusal{"ContributorsWithoutGraph", "--output r --net n.toml --contributors",
                "--contributors goes with --graph"},
        Refusal{"ContributorsWithoutNet", "--output r --graph g.png --contributors",
                "--contributors goes with --net"},
        Refusal{"ContributorsWithFit", "--fit a.s2p --contributors",
                "--fit makes list lines, not a run: it cannot be combined with --contributors"},
        Refusal{"ThreadsWithFit", "--fit a.s2p --threads 2",
                "--fit makes list lines, not a run: it cannot be combined with --threads"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// These messages carry no option name; on the command line "--threads: " stands in front of them,
// as the refusals above show.
TEST(OptionValues, ThreadCountsFromOneTo1024AreRead) {
    EXPECT_EQ(parseThreadCount("1").value, 1);
    EXPECT_EQ(parseThreadCount(" 1024 ").value, 1024);
    EXPECT_EQ(parseThreadCount("8").error, "");
    EXPECT_EQ(parseThreadCount("").error, "The number of threads is missing");
    // -0 is refused as 0 and shown without its sign.
    EXPECT_EQ(parseThreadCount("-0").error, "The number of threads must be at least 1, not 0");
    EXPECT_EQ(parseThreadCount("1e999").error,
              "The number of threads \"1e999\" is out of range (1 to 1024)");
}

// The loop goes over the declared options, so an option added to the command line fails here until
// the help text names it.
TEST(HelpText, ListsEveryOptionOnceAndInTheSynopsis) {
    BatchCommandLine commandLine;
    const std::string help = commandLine.helpText();
    EXPECT_EQ(help.rfind(commandLine.usageText(), 0), 0u);
    for (const CLI::Option* option : commandLine.declaredOptions()) {
        // An entry is a line that starts with two blanks and the name. The name must be followed
        // by a blank or a line end, or --target would also be found in the entry of --target-from.
        const std::string entry = "\n  " + option->get_name();
        const size_t at = help.find(entry + " ");
        const size_t atEnd = help.find(entry + "\n");
        EXPECT_TRUE(at != std::string::npos || atEnd != std::string::npos) << option->get_name();
        // The search starts one character past the entry found, so a hit is a second one.
        EXPECT_EQ(help.find(entry + " ", (at == std::string::npos ? atEnd : at) + 1),
                  std::string::npos)
            << option->get_name() << " listed twice";
        // --help and --version need an entry in the list but may be absent from the synopsis.
        if (option->get_name() != "--help" && option->get_name() != "--version") {
            EXPECT_NE(commandLine.usageText().find(option->get_name()), std::string::npos)
                << option->get_name() << " is not in the synopsis";
        }
    }
}

} // namespace
} // namespace bypass
