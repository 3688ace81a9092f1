/*
 * Starts whole runs through the run fixture and checks what each one left behind: the events
 * reported, the curve and legend images, the report text and the files in the scratch folder. A
 * test fills in the settings, calls start() and compares; runs that are refused, stopped or fail
 * are held against copies or contents taken beforehand. Settings, curve number and canvases carry
 * over from one start() to the next within a test, so a second run shows what the first left.
 * internalInputs() also sets the report name, so a test wanting another name must set it after
 * that call. Bank runs come first, then report names in both modes, then list files.
 */
#include "tests/app/run_fixture.h"

#include "graph/graph_drawing.h"
#include "tests/canvas_checks.h"
#include "tests/example_list.h"

#include "engine/files/output_file.h"

#include <QColor>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <functional>

namespace bypass {
namespace {

// A line of text with each item starting at its 1-based column.
std::string atColumns(std::initializer_list<std::pair<int, std::string>> items) {
    std::string line;
    for (const auto& [column, text] : items) {
        // Pads with blanks up to the column before the item, so {1, "4"}, {5, "1.5"} gives "4",
        // three blanks and "1.5". Text already past that column is cut off by the same resize. An
        // item with empty text still pads, which is how a row with no note gets its trailing
        // blanks.
        line.resize(static_cast<size_t>(column - 1), ' ');
        line += text;
    }
    return line;
}

// Whether any pixel within a few pixels of the point (f, z) has the colour.
bool curveNear(const GraphCanvases& canvases, double f, double z, QColor colour) {
    const QImage& image = canvases.graph.image();
    const int cx = Canvas::pixelX(mapFrequency(canvases.frame, f));
    const int cy = Canvas::pixelY(mapImpedance(canvases.frame, z));
    // Searches a square of 7 by 7 pixels, because rounding in the sweep and in the mapping can put
    // the curve a pixel or so away from the computed point. The colour has to match exactly, so a
    // blended pixel does not count.
    for (int y = cy - 3; y <= cy + 3; ++y) {
        for (int x = cx - 3; x <= cx + 3; ++x) {
            // A point near the edge of the canvas makes the square reach outside the image, where
            // pixelColor() has no pixel to give.
            if (image.valid(x, y) && image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// The three numbers are kept as the text a user would type, so that empty, non-numeric and
// overflowing fields go through the same reading as real input.
struct InternalCheckCase {
    const char* name;
    const char* values;
    const char* caps;
    const char* resistance;
    // When false, the report name is emptied after internalInputs() has filled it in.
    bool withOutput;
    const char* message;
};

class InternalChecks : public RunFixture, public testing::WithParamInterface<InternalCheckCase> {};

// The message list must equal a single entry, so a run that went on to a second check after a
// failure would not pass. AllEmpty breaks several rules at once and must name only R, which puts
// the R check ahead of the others.
TEST_P(InternalChecks, OnlyTheFirstFailingCheckIsShown) {
    const InternalCheckCase& c = GetParam();
    internalInputs(c.values, c.caps, c.resistance);
    if (!c.withOutput) {
        settings.outputFileName = ("");
    }
    // Stands in for the result of an earlier run. Without it, the empty resultKind expected below
    // would hold even if the run never cleared the result line.
    events.resultKind = ("Max");
    start();
    EXPECT_EQ(events.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(events.startCaption, "Starting");
    EXPECT_TRUE(events.resultLabelsShown);
    EXPECT_EQ(events.resultKind, "");
    EXPECT_TRUE(filesInFolder().empty()) << "no report before the checks pass";
    EXPECT_EQ(state->curveNumber, 1);
    EXPECT_FALSE(events.graphShown);
}

// OneValue uses an R of -1 to show that only zero is turned away by the R check, so the count is
// what gets reported. NoOutput uses a count of 2.5, which meets the minimum of 2 and lets the run
// get as far as the file name.
INSTANTIATE_TEST_SUITE_P(
    Table, InternalChecks,
    testing::Values(
        InternalCheckCase{"AllEmpty", "", "", "", false, "Must enter a nonzero value for R"},
        InternalCheckCase{"ZeroR", "3", "1", "0.0", true, "Must enter a nonzero value for R"},
        InternalCheckCase{"TextR", "3", "1", "abc", true, "Must enter a nonzero value for R"},
        InternalCheckCase{"OneValue", "1", "1", "-1", true, "Number of values must be 2 or more"},
        InternalCheckCase{"TooManyValues", "501", "1", "0.01", true,
                          "Number of values must be 500 or less"},
        InternalCheckCase{"HalfCap", "3", "0.5", "0.01", true,
                          "Number of caps/value must be 1 or more"},
        InternalCheckCase{"NoOutput", "2.5", "1", "0.01", false, "Must enter an output filename"},
        InternalCheckCase{"HugeR", "3", "1", "1E400", true,
                          "The number in \"Value for R (Ohms)\" is too large"},
        InternalCheckCase{"HugeCount", "1e999", "1", "0.01", true,
                          "The number in \"Number of Capacitor Values\" is too large"}),
    [](const testing::TestParamInfo<InternalCheckCase>& info) { return info.param.name; });

using InternalRun = RunFixture;

// Covers a full run of two values, then a second run on the same canvases. The curve number goes
// 1, 2, 3, and each step picks the next colour.
TEST_F(InternalRun, CompletesWithReportResultLineAndGraph) {
    internalInputs("2", "1", "0.01");
    settings.comments = ("bank A");
    EXPECT_EQ(shownTotal, ".101");
    events.captions.clear();
    start();

    EXPECT_TRUE(events.messages.empty());
    EXPECT_EQ(events.captions, (std::vector<std::string>{"Starting", "Running", "Start"}));
    // The result line holds the last turning point reported. The sweep meets a minimum near 5.03
    // MHz, a maximum near 50.3 and a minimum near 503.29, so the last one is a Min.
    EXPECT_EQ(events.resultKind, "Min");
    EXPECT_EQ(events.resultFrequency.substr(0, 6), "503.29");
    ASSERT_EQ(events.resultLines.size(), 3u);
    EXPECT_EQ(events.resultLines[1].substr(0, 25), "Found a Max at (MHz) 50.3");
    EXPECT_EQ(state->curveNumber, 2);
    EXPECT_EQ(events.completedRuns, 1);
    EXPECT_EQ(events.graphCommentsShown, "bank A");
    EXPECT_TRUE(events.graphShown);

    std::vector<std::string> report = lines(read(path("report.txt")));
    ASSERT_EQ(report.size(), 2u + 4 + 6 + 4 + 1 + 3 + 1);
    EXPECT_EQ(report[4], "bank A");
    EXPECT_EQ(report[10], "Total Capacitance             =  .101    uF");
    EXPECT_EQ(report[18].substr(28, 11), "490.0545561");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"report.txt"});

    // The curve is drawn in black, through the minimum near 5 MHz.
    EXPECT_TRUE(curveNear(*canvases, 5.0329e6, 0.01, QColor(0, 0, 0)));

    // A second run draws in red, over the first, and replaces the report.
    settings.resistanceOhms = readFieldNumber("0.1");
    start();
    EXPECT_EQ(state->curveNumber, 3);
    // At the minimum the impedance comes down to about R, so the two curves bottom out at
    // different heights, 0.1 and 0.01 ohms. That lets red and black be looked for separately at
    // the same frequency.
    EXPECT_TRUE(curveNear(*canvases, 5.0329e6, 0.1, QColor(255, 0, 0)));
    EXPECT_TRUE(curveNear(*canvases, 5.0329e6, 0.01, QColor(0, 0, 0)));
    EXPECT_EQ(lines(read(path("report.txt")))[7], "R (Ohms)                      =  .1 ");
}

// Equal exponents, 8 and 8, are refused as well as a lower end. The caption is left at "Running",
// unlike the checks on the typed numbers, which leave "Starting": this check comes later in the
// run.
TEST_F(InternalRun, EndFrequencyStopWritesNothingAndLeavesTheGraphAsItWas) {
    internalInputs("3", "1", "0.01");
    write("report.txt", "earlier report");
    // A separate copy of the pixels, so that drawing on the canvas afterwards cannot change the
    // picture it is compared with.
    const QImage graphBefore = canvases->graph.image().copy();
    const QImage legendBefore = canvases->legend.image().copy();
    setFrequencies(8, 8, 0.0001);
    start();
    EXPECT_EQ(events.messages,
              std::vector<std::string>{"End frequency must be greater than start frequency"});
    EXPECT_EQ(events.startCaption, "Running");
    EXPECT_EQ(state->curveNumber, 1);
    EXPECT_FALSE(events.graphShown);
    EXPECT_EQ(read(path("report.txt")), "earlier report");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"report.txt"});
    // No frame and no legend row of the refused run stay behind for the next
    // run to draw over.
    EXPECT_TRUE(canvases->graph.image() == graphBefore);
    EXPECT_TRUE(canvases->legend.image() == legendBefore);
}

TEST_F(InternalRun, VeryLowResistanceRefinesTheStep) {
    internalInputs("2", "1", "0.00005");
    setFrequencies(6, 7, 0.0001);
    start();
    ASSERT_FALSE(events.resultLines.empty());
    std::vector<std::string> report = lines(read(path("report.txt")));
    // 10 Hz steps: the minimum near 5.0329 MHz lies off the 100 Hz grid.
    const std::string minimum = report[17].substr(0, report[17].find(' '));
    // A step of 0.0001 from 1 MHz is 100 Hz, or 0.0001 MHz, so a frequency on that grid becomes a
    // whole number when multiplied by 1e4. 5.0329 would give 50329, while 5.03292 gives 50329.2
    // and shows that the finer step was used.
    const double megahertz = std::stod(minimum);
    EXPECT_NE(std::round(megahertz * 1e4), megahertz * 1e4) << minimum;
    EXPECT_EQ(report[7], "R (Ohms)                      =  5E-05 ");
}

TEST_F(InternalRun, ReportThatCannotBeCreatedIsRefusedWithTheReason) {
    internalInputs("2", "1", "0.01");
    write("report.txt", "earlier report");
    // Uses an ordinary file as if it were a folder. The system refuses such a path whatever the
    // user's rights are, so the test gives the same result when run as root.
    const std::string blocked = write("plainfile", "x") + "/report.txt";
    settings.outputFileName = (blocked);
    start();
    ASSERT_EQ(events.messages.size(), 1u);
    EXPECT_NE(events.messages[0].find(blocked), std::string::npos) << events.messages[0];
    EXPECT_NE(events.messages[0].find("Not a directory"), std::string::npos) << events.messages[0];
    EXPECT_FALSE(events.graphShown);
    EXPECT_EQ(state->curveNumber, 1);
    EXPECT_EQ(read(path("report.txt")), "earlier report");
}

// Stopping is neither a refusal nor a failure: no message appears and the caption returns to
// "Start". The report on disk, both images and the curve number must be those from before the run.
TEST_F(InternalRun, StoppedRunLeavesEverythingAsItWas) {
    internalInputs("2", "1", "0.01");
    start(); // a first curve, so there is a drawing to keep
    ASSERT_EQ(state->curveNumber, 2);
    write("report.txt", "earlier report");
    const QImage graphBefore = canvases->graph.image().copy();
    const QImage legendBefore = canvases->legend.image().copy();
    // The first run set this to true and start() does not reset it, so it is cleared here for the
    // checks in the loop to mean anything.
    events.graphShown = false;

    // Filled in by the callback to show that progress was reported at all. With a total of 270002,
    // the callback returns false once 135001 steps are done, which sets the stop flag that the run
    // watches. start() clears that flag, so the second attempt really sweeps again.
    std::int64_t seenTotal = 0;
    events.onProgress = [&](std::int64_t done, std::int64_t total) {
        seenTotal = total;
        return done < total / 2; // stop half way
    };
    settings.resistanceOhms = readFieldNumber("0.2");
    for (int attempt = 1; attempt <= 2; ++attempt) { // the second reuses the first's copy
        start();
        EXPECT_EQ(seenTotal, 270002);
        EXPECT_EQ(events.startCaption, "Start");
        EXPECT_EQ(state->curveNumber, 2);
        EXPECT_FALSE(events.graphShown);
        EXPECT_TRUE(events.messages.empty());
        EXPECT_EQ(read(path("report.txt")), "earlier report");
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{"report.txt"});
        EXPECT_TRUE(canvases->graph.image() == graphBefore) << attempt;
        EXPECT_TRUE(canvases->legend.image() == legendBefore) << attempt;
    }

    // The next run draws as if the stopped one had never been.
    events.onProgress = nullptr;
    // Settings still hold R = 0.2 from the stopped attempts. The curve number stayed at 2, so this
    // curve is the red one.
    start();
    EXPECT_EQ(state->curveNumber, 3);
    EXPECT_TRUE(curveNear(*canvases, 5.0329e6, 0.2, QColor(255, 0, 0)));
}

// Here the run gets through its checks and fails only when the report is put in place. Drawing
// must therefore not reach the visible canvases until the report is written, or a curve would
// remain with no report behind it.
TEST_F(InternalRun, AReportThatCannotBeWrittenAtTheEndLeavesTheGraphAsItWas) {
    internalInputs("2", "1", "0.01");
    start(); // a first curve, in black
    ASSERT_EQ(state->curveNumber, 2);
    const QImage graphBefore = canvases->graph.image().copy();
    const QImage legendBefore = canvases->legend.image().copy();
    events.graphShown = false;

    // The report's folder goes away during the sweep, so the report cannot be
    // put in place when the run ends.
    std::filesystem::create_directory(folder / "out");
    settings.outputFileName = (path("out/report.txt"));
    settings.resistanceOhms = readFieldNumber("0.2");
    // Called over and over during the sweep; removing a folder that is already gone is not an
    // error, so the later calls do nothing. Returning true keeps the run going to its end.
    events.onProgress = [&](std::int64_t, std::int64_t) {
        std::filesystem::remove_all(folder / "out");
        return true;
    };
    events.captions.clear();
    start();
    EXPECT_EQ(events.messages,
              std::vector<std::string>{"Cannot write report file \"" + path("out/report.txt") +
                                       "\": No such file or directory"});
    EXPECT_EQ(state->curveNumber, 2);
    EXPECT_EQ(events.startCaption, "Start");
    EXPECT_FALSE(events.graphShown);
    // The count still includes the first run of this test; graphShown was reset above, but this
    // was not.
    EXPECT_EQ(events.completedRuns, 1) << "only the first run completed";
    EXPECT_TRUE(canvases->graph.image() == graphBefore) << "no half-drawn curve";
    EXPECT_TRUE(canvases->legend.image() == legendBefore) << "no legend row";

    // The next run takes the colour and legend row the failed one had.
    events.onProgress = nullptr;
    events.messages.clear();
    settings.outputFileName = (path("report.txt"));
    start();
    EXPECT_TRUE(events.messages.empty());
    EXPECT_EQ(state->curveNumber, 3);
    EXPECT_TRUE(curveNear(*canvases, 5.0329e6, 0.2, QColor(255, 0, 0)));
}

// 255 characters is the usual limit for one name in a folder. If the report were first written
// under a temporary name made by adding to this one, that name would be too long, and a perfectly
// good report name would fail.
TEST_F(InternalRun, TheLongestNameTheFileSystemTakesIsAReportName) {
    internalInputs("2", "1", "0.01");
    const std::string longest(255, 'r');
    write(longest, "earlier report");
    settings.outputFileName = (path(longest));
    start();
    // The text after << is evaluated only when the check fails, and then there is at least one
    // message to index.
    ASSERT_TRUE(events.messages.empty()) << events.messages[0];
    EXPECT_EQ(lines(read(path(longest)))[7], "R (Ohms)                      =  .01 ");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{longest});
}

// A report name that cannot be written is refused before the report is
// started: nothing is created, changed or removed, and nothing is drawn.
struct ReportNameCase {
    const char* name;
    // Creates whatever the case needs in the scratch folder and returns the report name to try.
    // The folder is passed in because it is a protected member of the fixture, which these
    // functions cannot reach themselves.
    std::function<std::string(RunFixture& fixture, const std::filesystem::path& folder)> make;
    // The whole message; "%s" stands for the name as the message shows it.
    const char* message;
    // Set for the device node only, since ordinary users may not create one; the test is then
    // skipped, not failed.
    bool needsRoot = false;
};

class ReportNames : public RunFixture, public testing::WithParamInterface<ReportNameCase> {};

// Puts the name into the expected message in its printable form, since a name may hold characters
// that a message does not show as they are. A message with no "%s" is returned unchanged.
std::string fillIn(const char* message, const std::string& name) {
    std::string text = message;
    const size_t at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, printableName(name));
}

// Tries each name in both modes, because a list run has more to do before it writes. There the
// name must be refused before the list is read, which is why the comments are expected to stay
// empty.
TEST_P(ReportNames, AreRefusedBeforeAnythingIsWrittenOrDrawn) {
    const ReportNameCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "making a device node needs root";
    }
    const std::string list = write("caps.txt", "startdata\n1,1,1,1\n");
    const std::string name = c.make(*this, folder);
    // Taken after the case has made its directory, FIFO or link, so that those count as already
    // there.
    const std::vector<std::string> before = filesInFolder();
    const QImage graphBefore = canvases->graph.image().copy();
    for (RunMode mode : {RunMode::InternalBank, RunMode::ListFile}) {
        SCOPED_TRACE(mode == RunMode::InternalBank ? "internal run" : "list run");
        events.messages.clear();
        settings.mode = mode;
        internalInputs("2", "1", "0.01");
        settings.inputFileName = (list);
        settings.comments = ("typed");
        // Has to come after internalInputs(), which sets the name to report.txt.
        settings.outputFileName = (name);
        start();
        EXPECT_EQ(events.messages, std::vector<std::string>{fillIn(c.message, name)});
        EXPECT_EQ(filesInFolder(), before);
        EXPECT_EQ(read(list), "startdata\n1,1,1,1\n");
        EXPECT_EQ(events.comments, "") << "the list was not read";
        EXPECT_EQ(state->curveNumber, 1);
        EXPECT_FALSE(events.graphShown);
        EXPECT_TRUE(canvases->graph.image() == graphBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReportNames,
    testing::Values(
        ReportNameCase{"Blanks", [](RunFixture&, const std::filesystem::path&) { return "   "; },
                       "Must enter an output filename"},
        ReportNameCase{
            "BlankNameInAFolder",
            [](RunFixture&, const std::filesystem::path& f) { return (f / "  ").string(); },
            "Cannot create report file \"%s\": the name is empty"},
        ReportNameCase{"Newline",
                       [](RunFixture&, const std::filesystem::path& f) {
                           // The folder part is valid, so the newline in the last part is the only
                           // thing wrong with the path.
                           return (f / "report\nFAKE LINE.txt").string();
                       },
                       "Cannot create report file \"%s\": the name holds a control character"},
        ReportNameCase{"Directory",
                       [](RunFixture&, const std::filesystem::path& f) {
                           std::filesystem::create_directory(f / "d");
                           return (f / "d").string();
                       },
                       "Cannot create report file \"%s\": it is a directory, not a regular file"},
        ReportNameCase{"Fifo",
                       [](RunFixture&, const std::filesystem::path& f) {
                           ::mkfifo((f / "fifo").c_str(), 0600);
                           // Opening a FIFO for writing normally waits until something reads from
                           // it, so a run that tried would hang here and not return an error. The
                           // kind of file has to be looked at before it is opened.
                           return (f / "fifo").string();
                       },
                       "Cannot create report file \"%s\": it is a FIFO, not a regular file"},
        ReportNameCase{"CharacterDevice",
                       [](RunFixture&, const std::filesystem::path& f) {
                           ::mknod((f / "null").c_str(), S_IFCHR | 0666, makedev(1, 3));
                           return (f / "null").string();
                       },
                       "Cannot create report file \"%s\": it is a character device, not a "
                       "regular file",
                       true},
        ReportNameCase{"LinkToNothing",
                       [](RunFixture&, const std::filesystem::path& f) {
                           // Only a link whose target is missing is refused. A link to an existing
                           // file is accepted, as the test of a linked report below shows.
                           std::filesystem::create_symlink(f / "nowhere", f / "link.txt");
                           return (f / "link.txt").string();
                       },
                       "Cannot create report file \"%s\": it is a symbolic link to a file that "
                       "does not exist"},
        ReportNameCase{"NameTooLong",
                       [](RunFixture&, const std::filesystem::path& f) {
                           // One character more than the longest name accepted above.
                           return (f / std::string(256, 'r')).string();
                       },
                       "Cannot create report file \"%s\": File name too long"}),
    [](const testing::TestParamInfo<ReportNameCase>& info) { return info.param.name; });

// Renaming a finished report over the link itself would turn the link into a plain file and leave
// the old report where it was. The run has to follow the link and replace the file it leads to.
TEST_F(InternalRun, ALinkedReportStaysALinkAndItsFileIsReplaced) {
    internalInputs("2", "1", "0.01");
    std::filesystem::create_directory(folder / "reports");
    write("reports/r.txt", "earlier report");
    // A relative target is resolved from the folder holding the link, not from the working
    // directory, so this leads to reports/r.txt in the scratch folder.
    std::filesystem::create_symlink("reports/r.txt", folder / "latest.txt");
    settings.outputFileName = (path("latest.txt"));
    start();
    ASSERT_TRUE(events.messages.empty()) << events.messages[0];
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "latest.txt"));
    EXPECT_EQ(lines(read(path("reports/r.txt")))[7], "R (Ohms)                      =  .01 ");
}

class FileRun : public RunFixture {
  protected:
    void SetUp() override {
        // Must come first: write() and path() both build on the folder made here.
        RunFixture::SetUp();
        settings.mode = RunMode::ListFile;
        settings.inputFileName = (write("caps.txt", exampleListText));
        settings.outputFileName = (path("report.txt"));
    }
};

// The total is the sum of count times capacitance over the list: 4 × 0.1 + 2 × 10 + 1 × 0.001 =
// 20.401 microfarads.
TEST_F(FileRun, ExampleListFillsTheWindowAndTheReport) {
    events.captions.clear();
    start();
    ASSERT_TRUE(events.messages.empty()) << events.messages[0];
    EXPECT_EQ(events.valuesReadText, " 3");
    EXPECT_EQ(events.totalText, " 20.401");
    EXPECT_EQ(events.comments, "Decoupling for U7\r\nrev B\r\n");
    EXPECT_EQ(events.graphCommentsShown, "Decoupling for U7\r\nrev B\r\n");
    // The window puts Start back when the number of values is written; the run
    // itself says Running, Running once the frame is drawn, and Start.
    EXPECT_EQ(events.captions, (std::vector<std::string>{"Running", "Running", "Start"}));
    EXPECT_EQ(state->valueCount, 3);
    EXPECT_EQ(state->curveNumber, 2);

    std::vector<std::string> report = lines(read(path("report.txt")));
    // Leaves out the first two lines and stops after the heading of the frequency table, 18 lines
    // in all, so the computed turning points are not compared here.
    const std::vector<std::string> middle(report.begin() + 2, report.begin() + 20);
    const std::vector<std::string> expected = {
        "",
        "Comment:  ",
        "Decoupling for U7",
        "rev B",
        "",
        "",
        "Initial Conditions:",
        "Input filename               = " + path("caps.txt"),
        "Output filename              = " + path("report.txt"),
        "Number of Capacitance Values =  3 ",
        "Total Capacitance            =  20.401 ",
        "",
        atColumns({{1, "Num  L nH"},
                   {13, " C uF"},
                   {30, "R"},
                   {41, "Resonant F (MHz)"},
                   {60, "Notes (if any)"}}),
        atColumns(
            {{1, "4"}, {5, "1.5"}, {13, ".1"}, {30, ".05"}, {41, "12.995"}, {55, "0603 X7R"}}),
        atColumns({{1, "2"}, {5, "2.5"}, {13, "10."}, {30, ".01"}, {41, "1.007"}, {55, ""}}),
        atColumns(
            {{1, "1"}, {5, ".8"}, {13, ".001"}, {30, ".2"}, {41, "177.941"}, {55, "NP0 0402"}}),
        "",
        "Frequency (MHz)             Impedance     Turn          PhaseAngle(Deg)",
    };
    EXPECT_EQ(middle, expected);

    // Run again without editing the comments: the file's lines are added once more.
    settings.comments = events.comments;
    start();
    EXPECT_EQ(events.comments, "Decoupling for U7\r\nrev B\r\n\r\nDecoupling for U7\r\nrev B\r\n");
    std::vector<std::string> second = lines(read(path("report.txt")));
    EXPECT_EQ(second[6], "");
    EXPECT_EQ(second[7], "Decoupling for U7");
    EXPECT_EQ(second[8], "rev B");
}

// Fields in the list are count, capacitance, inductance, resistance and an optional note. The
// count has four characters before the inductance starts in column 5, so 10000 does not fit: it
// stands alone and the rest of its row follows on the next line, still in column 5.
TEST_F(FileRun, LargeCountWrapsTheRowToTheNextLine) {
    settings.inputFileName = (write("big.txt", "startdata\n10000,1,1,1,x\n0,1,2,1\n"));
    start();
    ASSERT_TRUE(events.messages.empty()) << events.messages[0];
    std::vector<std::string> report = lines(read(path("report.txt")));
    auto row = std::find(report.begin(), report.end(), "10000");
    ASSERT_NE(row, report.end());
    // row points at the line holding only "10000", so row[1] is the rest of that entry and row[2]
    // is the entry with a count of 0. The 1. and 2. are their inductances.
    EXPECT_EQ(row[1].substr(0, 6), "    1.");
    EXPECT_EQ(row[2].substr(0, 7), "    2. ") << "a count of 0 leaves the column empty";
}

TEST_F(FileRun, TargetLineOnlyWhenTickedAndLargeEnough) {
    struct Case {
        bool ticked;
        const char* target;
        bool drawn;
    };
    for (const Case& c : {Case{true, "0.1", true}, Case{true, "0.000001", false},
                          Case{true, "", false}, Case{false, "0.1", false}}) {
        // Every case starts on empty canvases with the first colour, black. Otherwise the line
        // drawn in the first case would still be there and the later ones would seem to draw it
        // too.
        canvases->clearBoth();
        state->curveNumber = 1;
        settings.targetLineTicked = c.ticked;
        settings.targetImpedanceOhms = readFieldNumber(c.target);
        start();
        ASSERT_TRUE(events.messages.empty()) << events.messages[0];
        // The curve is black as well and may cross this row, but it covers only a small part of
        // it. A share above 0.95 can only come from a line across the whole width.
        EXPECT_EQ(rowShare(*canvases, 0.1, QColor(0, 0, 0)) > 0.95, c.drawn)
            << c.ticked << " " << c.target;
    }
}

struct FileCheckCase {
    const char* name;
    const char* input; // "" for none, "list" for a list file with the contents below
    const char* contents;
    bool withOutput;
    const char* message; // the start of the message
    const char* caption;
};

class FileChecks : public RunFixture, public testing::WithParamInterface<FileCheckCase> {};

// None of the list may reach the window: comments and number of values stay empty even for
// ShortLine, whose first entry is good. The whole list has to be read and accepted before any of
// it is shown.
TEST_P(FileChecks, RefusedBeforeAnyReportIsWritten) {
    const FileCheckCase& c = GetParam();
    settings.mode = RunMode::ListFile;
    std::string input = c.input;
    if (input == "list") {
        // "list" is a marker, not a name. Other names are placed in the scratch folder, so "."
        // becomes the folder itself, but blank ones are passed on as they are, since adding the
        // folder would make them look like a real path.
        input = write("caps.txt", c.contents);
    } else if (!isBlankName(input)) {
        input = path(input);
    }
    settings.inputFileName = (input);
    settings.outputFileName = (c.withOutput ? path("report.txt") : "");
    settings.comments = ("typed");
    settings.resistanceOhms = readFieldNumber("0.01");
    start();
    ASSERT_EQ(events.messages.size(), 1u);
    // Compares only the beginning, because several messages go on with a path or a reason.
    EXPECT_EQ(events.messages[0].substr(0, std::strlen(c.message)), c.message)
        << events.messages[0];
    EXPECT_EQ(events.startCaption, c.caption);
    EXPECT_EQ(events.comments, "");
    EXPECT_EQ(events.valuesReadText, "") << "no count of values read";
    EXPECT_FALSE(std::filesystem::exists(path("report.txt")));
    EXPECT_EQ(state->valueCount, 0);
}

// NoStartdata differs from a good list only in its capital S, so the marker is case-sensitive.
// CapacitanceVanishes has a value above zero as typed, but 1e-320 microfarads is 1e-326 farads,
// which a double can only hold as 0.
INSTANTIATE_TEST_SUITE_P(
    Table, FileChecks,
    testing::Values(
        FileCheckCase{"BothNamesEmpty", "", "", false, "Must enter an input filename", "Start"},
        FileCheckCase{"NoOutput", "list", "startdata\n1,1,1,1", false,
                      "Must enter an output filename", "Start"},
        FileCheckCase{"NoStartdata", "list", "Startdata\n1,1,1,1", true,
                      "Did not find a 'startdata' line!", "Start"},
        FileCheckCase{"MissingFile", "absent.txt", "", true, "Cannot open input file", "Start"},
        FileCheckCase{"ShortLine", "list", "c\nstartdata\n1,1,1,1\n1,1\n", true,
                      "Error in input file", "Start"},
        FileCheckCase{"BlankInputName", "  ", "", true, "Must enter an input filename", "Start"},
        FileCheckCase{"InputNameWithNewline", "caps\nFAKE", "", true, "Cannot open input file \"",
                      "Start"},
        FileCheckCase{"InputIsAFolder", ".", "", true, "Cannot open input file", "Start"},
        FileCheckCase{"CapacitanceVanishes", "list", "startdata\n1,1e-320,1,1\n", true,
                      "Error in input file", "Start"}),
    [](const testing::TestParamInfo<FileCheckCase>& info) { return info.param.name; });

// The blank fourth line is skipped as data but still counted, so the number matches what a text
// editor shows.
TEST_F(FileRun, ReaderErrorNamesTheFileAndTheLine) {
    const std::string list = write("bad.txt", "c\nstartdata\n1,1,1,1\n\n1,0,1,1\n");
    settings.inputFileName = (list);
    start();
    ASSERT_EQ(events.messages.size(), 1u);
    EXPECT_EQ(events.messages[0], "Error in input file \"" + list +
                                      "\", line 5: the capacitance must be greater than 0");
}

TEST_F(FileRun, MissingFileMessageHasThePathAndTheReason) {
    settings.inputFileName = (path("absent.txt"));
    start();
    ASSERT_EQ(events.messages.size(), 1u);
    EXPECT_EQ(events.messages[0],
              "Cannot open input file \"" + path("absent.txt") + "\": No such file or directory");
}

// Four ways to reach the same file. Comparing the names as text would catch only the first, and
// following symbolic links would still miss the hard link, so the files themselves must be
// compared. Writing the report to any of them would destroy the list.
TEST_F(FileRun, ReportNamingTheListFileIsRefused) {
    std::filesystem::create_symlink(path("caps.txt"), path("link.txt"));
    std::filesystem::create_hard_link(path("caps.txt"), path("hard.txt"));
    for (const std::string& output : {path("caps.txt"), (folder / "." / "caps.txt").string(),
                                      path("link.txt"), path("hard.txt")}) {
        events.messages.clear();
        settings.outputFileName = (output);
        start();
        ASSERT_EQ(events.messages.size(), 1u) << output;
        EXPECT_NE(events.messages[0].find("is the input file"), std::string::npos);
        EXPECT_EQ(read(path("caps.txt")), exampleListText);
        EXPECT_FALSE(events.graphShown);
    }
}

// In a list run the frequencies are checked after the list has been shown, so the number of values
// and the comments stay in the window although the run is refused. The report has not been started
// by then.
TEST_F(FileRun, EndFrequencyStopAfterTheWindowWasUpdated) {
    setFrequencies(8, 7, 0.0001);
    start();
    EXPECT_EQ(events.messages,
              std::vector<std::string>{"End frequency must be greater than start frequency"});
    EXPECT_EQ(events.startCaption, "Running");
    EXPECT_EQ(events.valuesReadText, " 3");
    EXPECT_EQ(events.comments, "Decoupling for U7\r\nrev B\r\n");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"caps.txt"}) << "no report";
    EXPECT_EQ(state->curveNumber, 1);
}

} // namespace
} // namespace bypass
