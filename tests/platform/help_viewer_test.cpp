// The desktop's opener for the help page, started as a real process: the call
// returns at once, and a failure is told afterwards with its reason.
#include "platform/help_viewer.h"

#include <QObject>
#include <QString>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "tests/fake_opener.h"
#include "tests/scratch_folder.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace bypass {
namespace {

// Runs openInDesktopViewer against small shell scripts that take the place of "xdg-open", and
// checks which endings are told as failures and in what words. Each test gets a scratch folder
// holding the page and a bin folder for the script. The callback given by open() counts failures
// and keeps the last reason. Script and test signal each other through files in bin: "done" and
// "asked" come from the script, "go" from the test. Failures arrive through the event loop, so
// tests wait with qWaitFor or qWait, which keep it running.
class HelpViewerTest : public testing::Test {
  protected:
    void SetUp() override {
        folder = makeScratchFolder("bypass_help_viewer");
        programs = folder / "bin";
        std::filesystem::create_directory(programs);
        // The space in the name matters: a path split at it would not match the whole path that
        // OpenerGetsThePageAndIsNotWaitedFor expects in the script's first argument.
        page = folder / "help page.html";
        writeFile(page, "<html></html>");
    }
    void TearDown() override {
        // With an error code remove_all reports trouble instead of throwing, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Opens the page; the reason of a failure, once told, lands in failure.
    void open(QObject* context) {
        // The callback captures the fixture, so the context must not outlive it; the tests keep
        // theirs as a local, gone before TearDown.
        openInDesktopViewer(QString::fromStdString(page.string()), context,
                            [this](const QString& reason) {
                                ++failures;
                                failure = reason.toStdString();
                            });
    }
    // Returns as soon as a failure is counted, or false after ten seconds without one.
    bool waitForFailure() {
        return QTest::qWaitFor([this] { return failures > 0; }, 10000);
    }
    bool exists(const char* name) const { return std::filesystem::exists(programs / name); }

    std::filesystem::path folder;
    std::filesystem::path programs;
    std::filesystem::path page;
    int failures = 0;
    // Stays empty until a failure is told, so value_or("") compares as empty text when none came.
    std::optional<std::string> failure;
};

struct OpenerEnding {
    const char* name;
    bool installed;
    const char* interpreter;
    const char* script;
    const char* reason; // how the failure is told; empty when the opener succeeds
};

class HelpViewerEnding : public HelpViewerTest, public testing::WithParamInterface<OpenerEnding> {};

TEST_P(HelpViewerEnding, IsToldOnlyWhenItFails) {
    const OpenerEnding& c = GetParam();
    // Without an opener the bin folder stays empty, which is the IsNotInstalled case.
    if (c.installed) {
        writeFakeOpener(programs, c.script, c.interpreter);
    }
    const ProgramSearchPath searchPath(programs);
    QObject context;
    open(&context);
    // This holds for the missing program too: its failure is told later, not from inside the call.
    EXPECT_EQ(failures, 0) << "nothing is told before the event loop runs";

    if (std::string(c.reason).empty()) {
        // "done" proves that the script got that far. In LeavesAViewerRunning it is touched after
        // the late write, so a write that killed the background shell would leave this wait to
        // time out.
        ASSERT_TRUE(QTest::qWaitFor([this] { return exists("done"); }, 10000));
        QTest::qWait(300); // time for a wrongly told failure to arrive
        EXPECT_EQ(failures, 0) << failure.value_or("");
    } else {
        ASSERT_TRUE(waitForFailure());
        QTest::qWait(100); // a failure is told once
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(failure.value_or(""), c.reason);
    }
}

// Exit code 0 alone is not success: the text browser case ends with 0 but has written the page to
// standard output, while a warning on standard error is accepted. Codes 3 and 4 have wordings of
// their own, and 9 stands for the codes that are only quoted. The names become part of the test
// names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, HelpViewerEnding,
    testing::Values(
        OpenerEnding{"Succeeds", true, "/bin/sh", "touch \"$(dirname \"$0\")/done\"; exit 0", ""},
        OpenerEnding{"FindsNoProgram", true, "/bin/sh", "exit 3",
                     "\"xdg-open\" found no program to open it (exit code 3)"},
        OpenerEnding{"CannotOpenIt", true, "/bin/sh", "exit 4",
                     "\"xdg-open\" could not open it (exit code 4)"},
        OpenerEnding{"EndsWithAnotherExitCode", true, "/bin/sh", "exit 9",
                     "\"xdg-open\" ended with exit code 9"},
        OpenerEnding{"IsKilled", true, "/bin/sh", "kill -KILL $$",
                     "\"xdg-open\" stopped abnormally"},
        OpenerEnding{"IsNotInstalled", false, "", "",
                     "there is no program \"xdg-open\" to open it"},
        // No graphical viewer: a text browser writes the page out
        // and ends well, and nothing is shown.
        OpenerEnding{"HandsItToATextBrowser", true, "/bin/sh", "cat \"$1\"; exit 0",
                     "\"xdg-open\" wrote it to its standard output instead of "
                     "showing it"},
        OpenerEnding{"SaysOnlyWarnings", true, "/bin/sh",
                     "echo 'a warning' >&2; touch \"$(dirname \"$0\")/done\"; exit 0", ""},
        // The viewer it started goes on writing after it ended,
        // and is not harmed by it.
        OpenerEnding{"LeavesAViewerRunning", true, "/bin/sh",
                     "(sleep 0.3; echo 'viewer says hello'; "
                     "touch \"$(dirname \"$0\")/done\") & exit 0",
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the script is present but its interpreter is not, so the program is found and the start
// itself fails, unlike in IsNotInstalled.
TEST_F(HelpViewerTest, OpenerThatCannotBeStartedIsToldWithTheSystemsReason) {
    writeFakeOpener(programs, "exit 0", "/nonexistent/interpreter");
    const ProgramSearchPath searchPath(programs);
    QObject context;
    open(&context);
    ASSERT_TRUE(waitForFailure());
    // rfind from position 0 can match only at the very start, so 0 means that the reason begins
    // with this text.
    EXPECT_EQ(failure.value_or("").rfind("\"xdg-open\" could not be started (", 0), 0u)
        << failure.value_or("");
    EXPECT_NE(failure.value_or("").find("No such file or directory"), std::string::npos)
        << failure.value_or("");
}

TEST_F(HelpViewerTest, OpenerGetsThePageAndIsNotWaitedFor) {
    // It ends, failing, only once the test lets it.
    writeFakeOpener(programs, "here=\"$(dirname \"$0\")\"\n"
                              "printf '%s' \"$1\" > \"$here/asked\"\n"
                              "while [ ! -e \"$here/go\" ]; do sleep 0.02; done\n"
                              "exit 2");
    const ProgramSearchPath searchPath(programs);
    QObject context;
    open(&context);
    ASSERT_TRUE(QTest::qWaitFor([this] { return exists("asked"); }, 10000));
    EXPECT_EQ(readFile((programs / "asked").string()), page.string());
    // The script is looping until "go" exists, so a failure told now could not come from its
    // ending.
    QTest::qWait(100);
    EXPECT_EQ(failures, 0) << "still running";

    writeFile(programs / "go", "");
    ASSERT_TRUE(waitForFailure());
    EXPECT_EQ(failure.value_or(""), "\"xdg-open\" could not find the file (exit code 2)");
}

// The context is destroyed while the script still waits for "go", so the failing exit always comes
// after it.
TEST_F(HelpViewerTest, FailureIsNotToldOnceItsContextIsGone) {
    writeFakeOpener(programs, "here=\"$(dirname \"$0\")\"\n"
                              "while [ ! -e \"$here/go\" ]; do sleep 0.02; done\n"
                              "touch \"$here/done\"; exit 5");
    const ProgramSearchPath searchPath(programs);
    auto context = std::make_unique<QObject>();
    open(context.get());
    context.reset();
    writeFile(programs / "go", "");
    ASSERT_TRUE(QTest::qWaitFor([this] { return exists("done"); }, 10000));
    // "done" is touched just before exit 5, so the ending needs this time to be noticed and,
    // wrongly, told.
    QTest::qWait(300);
    EXPECT_EQ(failures, 0);
}

} // namespace
} // namespace bypass
