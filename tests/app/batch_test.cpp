/*
 * Runs the batch program as a process of its own and checks what its user meets: the exit status,
 * both output streams and the files left in the folder. Most tests go through BatchProgram::run,
 * which returns once the program has ended. The signal tests use ChildProcess instead, because
 * they have to act while the sweep is still going on. Across the tests, status 0 stands for a
 * completed run, 1 for a refused one and 2 for a usage error. Where a run must leave nothing
 * behind, the folder is listed as well as the single files checked.
 */
#include "tests/app/batch_process.h"
#include "tests/app/run_fixture.h"

#include "tests/child_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <sstream>

namespace bypass {
namespace {

class BatchProgram : public RunFixture {
  protected:
    // The arguments are passed on as they are. Unlike in BatchFolderTest, DIR is not replaced
    // here, so a test that uses it calls withFolder itself.
    BatchRun run(const std::string& arguments) const { return runBatch(arguments, folder); }
};

TEST_F(BatchProgram, CompletedRunMatchesTheRunFromSettings) {
    // The single quotes are for the shell, which hands the comment over as one argument despite
    // its spaces.
    BatchRun batch = run("--output " + path("batch.txt") +
                         " --values 3 --caps 2 --resistance 0.05 --start 5 --end 10 "
                         "--comments 'from the shell' --graph " +
                         path("graph.png") + " --legend " + path("legend.png"));
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(batch.err, "");

    // The same run again, now inside this process from settings. The command line gave no --step,
    // so the program's default has to lead to the same report as the 0.0001 set here.
    internalInputs("3", "2", "0.05");
    settings.outputFileName = path("host.txt");
    settings.comments = "from the shell";
    setFrequencies(5, 10, 0.0001);
    ASSERT_TRUE(start().isCompleted());

    // The stamps are left out, as two separate runs need not share them.
    EXPECT_EQ(reportLinesWithoutStamps(read(path("batch.txt"))),
              reportLinesWithoutStamps(read(path("host.txt"))));
    // Standard output must hold the result lines and nothing else, each ended by a newline.
    std::string expectedOut;
    for (const std::string& line : events.resultLines) {
        expectedOut += line + "\n";
    }
    EXPECT_EQ(batch.out, expectedOut);
    // Without a fixed count, two runs that both printed nothing would pass as equal.
    EXPECT_EQ(events.resultLines.size(), 5u);

    // For the graph only the size is compared with the picture drawn in this process; for the
    // legend it is enough that it loads as an image.
    QImage graph(QString::fromStdString(path("graph.png")));
    EXPECT_EQ(graph.size(), canvases->graph.image().size());
    EXPECT_FALSE(QImage(QString::fromStdString(path("legend.png"))).isNull());
}

// --output=FILE is --output FILE, and the number of workers changes nothing.
TEST_F(BatchProgram, SpellingsAndWorkerCountsGiveTheSameRun) {
    // The bank and range are shared by the runs below, so that only the spelling of the options or
    // the number of workers differs. Each run writes a report of its own, to be compared after the
    // loop.
    const std::string bank = " --values 30 --caps 2 --resistance 0.05 --start 5 --end 10";
    const BatchRun plain = run("--output " + path("plain.txt") + bank);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    for (const std::string& other : {"--output=" + path("joined.txt") +
                                         " --values=30 --caps=2 --resistance=0.05 --start=5 "
                                         "--end=10 --threads=2",
                                     "--output " + path("one.txt") + bank + " --threads 1",
                                     "--output " + path("many.txt") + bank + " --threads 7"}) {
        const BatchRun batch = run(other);
        ASSERT_EQ(batch.exitCode, 0) << other << "\n" << batch.err;
        EXPECT_EQ(batch.out, plain.out) << other;
    }
    for (const char* name : {"joined.txt", "one.txt", "many.txt"}) {
        EXPECT_EQ(reportLinesWithoutStamps(read(path(name))),
                  reportLinesWithoutStamps(read(path("plain.txt"))))
            << name;
    }
}

TEST_F(BatchProgram, ListRunWithTarget) {
    const std::string list = write("caps.txt", "startdata\n4,0.1,1.5,0.05\n2,10,2.5,0.01\n");
    BatchRun batch =
        run("--output " + path("r.txt") + " --list " + list + " --target 0.1 --step 0.01");
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    // The number counts the lines of the list, not the capacitors: lines with 4 and 2 pieces make
    // 2 values.
    EXPECT_NE(read(path("r.txt")).find("Number of Capacitance Values =  2 "), std::string::npos);
}

TEST_F(BatchProgram, RefusedRunExitsOneAndLeavesNoFile) {
    // The pictures are asked for too, so that the empty folder afterwards shows that a refusal
    // creates none of the three files.
    BatchRun batch = run("--output " + path("r.txt") + " --values 1 --caps 1 --resistance 1" +
                         " --graph " + path("g.png") + " --legend " + path("l.png"));
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(batch.err, "Number of values must be 2 or more\n");
    EXPECT_EQ(batch.out, "");
    EXPECT_TRUE(filesInFolder().empty()) << "no report and no pictures, hidden files included";

    // The frequency check comes after the report was started: still nothing.
    batch = run("--output " + path("r.txt") + " --values 3 --caps 1 --resistance 1 --start 8" +
                " --end 7 --graph " + path("g.png"));
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(batch.err, "End frequency must be greater than start frequency\n");
    EXPECT_TRUE(filesInFolder().empty());

    // The range and bank are not at fault here: the list file does not exist, and the system's own
    // reason must reach standard error.
    batch = run("--output " + path("r.txt") + " --list " + path("absent.txt"));
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_NE(batch.err.find("No such file or directory"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path("r.txt")));
}

TEST_F(BatchProgram, UsageErrorsExitTwo) {
    // Among these are a missing --output, an unknown option, two sources for the bank, an option
    // without its value, zero threads and an option given twice.
    for (const char* arguments :
         {"", "--values 3", "--output x --bogus 1", "--output x --start 9", "--output x --end 6",
          "--output x --step 1", "--output x --list a --values 3", "--output",
          "--output x --list a --threads 0", "--output=x --output=y --list a"}) {
        BatchRun batch = run(arguments);
        EXPECT_EQ(batch.exitCode, 2) << arguments;
        EXPECT_NE(batch.err.find("usage:"), std::string::npos) << arguments;
    }
    // Help that was asked for is no error: it goes to standard output with status 0, while the
    // usage after an error goes to standard error.
    BatchRun help = run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--resistance"), std::string::npos);
}

// The columns a line takes on a terminal: its characters (UTF-8), no tab.
size_t columnsOf(const std::string& line) {
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx, so counting the others
    // counts characters. The bytes C3 A9 are one character: C3 is counted, A9 is not. A wide or a
    // combining character would still count as one column.
    return static_cast<size_t>(std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The help and the usage a usage error prints fit a terminal of 80 columns.
TEST_F(BatchProgram, HelpAndUsageLinesFitEightyColumns) {
    const BatchRun help = run("--help");
    ASSERT_EQ(help.exitCode, 0);
    const BatchRun usage = run("--output x --bogus 1");
    ASSERT_EQ(usage.exitCode, 2);
    for (const std::string& text : {help.out, usage.err}) {
        std::istringstream lines(text);
        size_t count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            EXPECT_LE(columnsOf(line), 80u) << "\"" << line << "\"";
            EXPECT_EQ(line.find('\t'), std::string::npos) << "\"" << line << "\"";
        }
        // An empty text would pass the loop without a single check, so there must be more than one
        // line.
        EXPECT_GT(count, 1u);
    }
}

// Names that would make one output destroy another file of the run, or that
// cannot be written at all: refused before the run, with nothing written.
struct ClashCase {
    const char* name;
    const char* arguments; // DIR stands for the test's folder
    const char* message;   // a part of the message
};

class BatchFileNames : public BatchProgram, public testing::WithParamInterface<ClashCase> {};

TEST_P(BatchFileNames, AreRefusedBeforeAnythingIsWritten) {
    const std::string listText = "startdata\n4,0.1,1.5,0.05\n";
    const std::string list = write("caps.txt", listText);
    write("report.txt", "earlier report");
    // The link's target is relative, so it is looked up in the folder that holds the link.
    std::filesystem::create_symlink("caps.txt", folder / "link.txt");
    // A hard link is a second name of the same file. No comparison of resolved paths can show
    // that; only the identity of the file does.
    std::filesystem::create_hard_link(folder / "caps.txt", folder / "hard.txt");
    // The folder serves two rows: as an output that is a directory, and in DIR/sub/../report.txt,
    // a path that resolves only while sub exists.
    std::filesystem::create_directory(folder / "sub");
    ::mkfifo(path("fifo").c_str(), 0600);
    // Listed after everything is set up, so that any difference later comes from the program.
    const std::vector<std::string> before = filesInFolder();

    // Opening a FIFO can wait for its other end, so those rows also depend on the program looking
    // at the kind of file first; otherwise this call might not return.
    BatchRun batch = run(withFolder(GetParam().arguments, folder));
    EXPECT_EQ(batch.exitCode, 1) << batch.err;
    EXPECT_NE(batch.err.find(withFolder(GetParam().message, folder)), std::string::npos)
        << batch.err;
    EXPECT_EQ(batch.out, "") << "refused before the sweep";
    // Equal names do not show that a file was left alone, so the contents of the list and of the
    // earlier report are compared as well.
    EXPECT_EQ(filesInFolder(), before);
    EXPECT_EQ(read(list), listText);
    EXPECT_EQ(read(path("report.txt")), "earlier report");
}

// In LegendIsTheNewGraph the file g.png does not exist yet, so the two spellings must be matched
// without a file to look at. The --append rows name a part.s2p that the test does not create:
// getting the message about the list shows that the list was looked at first.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchFileNames,
    testing::Values(
        ClashCase{"GraphIsTheList", "--output DIR/r.txt --list DIR/caps.txt --graph DIR/caps.txt",
                  "--graph \"DIR/caps.txt\" and --list \"DIR/caps.txt\" name the same file"},
        ClashCase{"LegendIsTheListThroughALink",
                  "--output DIR/r.txt --list DIR/caps.txt --legend DIR/link.txt",
                  "name the same file"},
        ClashCase{"GraphIsTheListThroughAHardLink",
                  "--output DIR/r.txt --list DIR/caps.txt --graph DIR/hard.txt",
                  "name the same file"},
        ClashCase{"GraphIsTheReport",
                  "--output DIR/report.txt --values 3 --caps 1 --resistance 1 --graph "
                  "DIR/sub/../report.txt",
                  "name the same file"},
        ClashCase{"LegendIsTheNewGraph",
                  "--output DIR/r.txt --values 3 --caps 1 --resistance 1 --graph DIR/g.png "
                  "--legend DIR/./g.png",
                  "--graph \"DIR/g.png\" and --legend \"DIR/./g.png\" name the same file"},
        ClashCase{"ReportIsTheListThroughALink", "--output DIR/link.txt --list DIR/caps.txt",
                  "name the same file"},
        ClashCase{"GraphIsAFifo",
                  "--output DIR/r.txt --values 3 --caps 1 --resistance 1 --graph DIR/fifo",
                  "Cannot create picture \"DIR/fifo\": it is a FIFO, not a regular file"},
        ClashCase{"LegendIsAFolder",
                  "--output DIR/r.txt --values 3 --caps 1 --resistance 1 --legend DIR/sub",
                  "Cannot create picture \"DIR/sub\": it is a directory"},
        ClashCase{"ReportIsAFifo", "--output DIR/fifo --values 3 --caps 1 --resistance 1",
                  "Cannot create report file \"DIR/fifo\": it is a FIFO, not a regular file"},
        ClashCase{"ListIsAFifo", "--output DIR/r.txt --list DIR/fifo",
                  "Cannot open input file \"DIR/fifo\": it is a FIFO, not a regular file"},
        // The list is checked before any part is fitted.
        ClashCase{"AppendToAFifo", "--fit DIR/part.s2p --append DIR/fifo",
                  "Cannot add to capacitor list file \"DIR/fifo\": it is a FIFO, not a regular "
                  "file"},
        ClashCase{"AppendToAFolder", "--fit DIR/part.s2p --append DIR/sub",
                  "Cannot add to capacitor list file \"DIR/sub\": it is a directory, not a "
                  "regular file"}),
    [](const testing::TestParamInfo<ClashCase>& info) { return info.param.name; });

// Writes through a symbolic link replace the file it points to; the link stays.
TEST_F(BatchProgram, PicturesAreWrittenThroughLinksOnlyWhenTheRunCompletes) {
    // This text is no picture, so old.png can load as an image afterwards only if the graph was
    // written into it through the link.
    write("old.png", "earlier picture");
    std::filesystem::create_symlink("old.png", folder / "graph.png");
    BatchRun batch = run("--output " + path("r.txt") +
                         " --values 2 --caps 1 --resistance 0.01 --graph " + path("graph.png"));
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "graph.png"));
    EXPECT_FALSE(QImage(QString::fromStdString(path("old.png"))).isNull());
    // The full listing also rules out a temporary file left beside the link or its target.
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"graph.png", "old.png", "r.txt"}));
}

// A run ended by a signal while it sweeps leaves the earlier report as it was
// and no temporary file, and the program dies of that signal.
class BatchSignals : public BatchProgram, public testing::WithParamInterface<int> {};

TEST_P(BatchSignals, LeaveTheEarlierReportAndNoTemporary) {
    const int signalNumber = GetParam();
    // SIGKILL cannot be caught, so the program gets no chance to remove a temporary file. Only a
    // file that never had a name disappears by itself, and not every file system offers that. The
    // probe is made in the test's own folder, since the answer depends on where the file lies.
    if (signalNumber == SIGKILL) {
        const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (probe < 0) {
            GTEST_SKIP() << "without O_TMPFILE in " << folder
                         << " a temporary cannot outlast SIGKILL unnamed";
        }
        ::close(probe);
    }
    write("report.txt", "earlier report");
    // A long run: five decades at the finest step over 500 values.
    ChildProcess batch({BATCH_PROGRAM, "--output", path("report.txt"), "--values", "500", "--caps",
                        "1", "--resistance", "0.01", "--start", "5", "--end", "10", "--step",
                        "0.001", "--graph", path("graph.png")});
    ASSERT_TRUE(batch.started());
    // The first turning point is printed once the report is being written.
    ASSERT_NE(batch.waitForLine("Found a", std::chrono::seconds(120)), "");
    const int status = batch.endWith(signalNumber);
    // A program that caught the signal and then exited with a status of its own would fail here.
    // The check has to stop the test, because WTERMSIG means something only for a process that a
    // signal ended.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the signal";
    EXPECT_EQ(WTERMSIG(status), signalNumber);
    EXPECT_EQ(read(path("report.txt")), "earlier report");
    // The picture is missing from the list as well: a run that was cut short must not leave
    // graph.png.
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"report.txt"});
}

INSTANTIATE_TEST_SUITE_P(Table, BatchSignals, testing::Values(SIGTERM, SIGINT, SIGHUP, SIGKILL),
                         [](const testing::TestParamInfo<int>& info) {
                             // The default branch stands for SIGKILL, the one value without a
                             // case. Another signal in the table needs a case of its own, or two
                             // tests would be named Kill, and GoogleTest requires unique names.
                             switch (info.param) {
                             case SIGTERM:
                                 return "Term";
                             case SIGINT:
                                 return "Int";
                             case SIGHUP:
                                 return "Hup";
                             default:
                                 return "Kill";
                             }
                         });

} // namespace
} // namespace bypass
