/*
 * Checks the reading and writing of Touchstone files, network parameters over frequency for one or
 * two ports. Text and files on disk go through the same expectations: a read returns data and a
 * problem, and a problem leaves no points in the data. The writer hands its output to a callback
 * in pieces, which the tests join or merely watch for. The last test closes the circle by writing
 * data and reading it back. Tests that need files make a scratch folder first.
 */
#include "engine/files/touchstone.h"

#include "tests/scratch_folder.h"

#include "tests/file_problem_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <numbers>

namespace bypass {
namespace {

using Complex = std::complex<double>;

// The name ends in .s2p while the default is one port: a count that is given takes precedence over
// the extension.
TouchstoneRead readText(std::string_view text, int ports = 1) {
    return readTouchstoneText(text, ports, "part.s2p");
}

// The tolerance is absolute and holds for each part on its own, so it must be chosen to suit the
// size of the numbers.
void expectNear(Complex actual, Complex expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual.real(), expected.real(), tolerance) << what;
    EXPECT_NEAR(actual.imag(), expected.imag(), tolerance) << what;
}

TEST(TouchstoneReader, ReadsCommentsContinuationsAndAnyCaseOrOrder) {
    // Option fields in another order and case; comments before, between and
    // after; a two-port point spread over three lines; mixed line ends.
    const char* text = "! maker data\r\n"
                       "!freq S11 S21 S12 S22\n"
                       "  # ri r 25 s mhz ! trailing comment\r"
                       "1 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8\n"
                       "\t2\t-1E-1 +2e-1 ! first part\n"
                       "\n"
                       "! a comment inside the point\n"
                       " .3 .4\r\n"
                       "0.5 0.6 0.7 0.8";
    TouchstoneRead read = readText(text, 2);
    // Stops at a problem, since the checks below index into points that would not be there.
    ASSERT_EQ(messageOf(read.problem), "");
    const TouchstoneData& data = read.data;
    EXPECT_EQ(data.ports, 2);
    EXPECT_EQ(data.options.unit, FrequencyUnit::MHz);
    EXPECT_EQ(data.options.parameter, TouchstoneParameter::S);
    EXPECT_EQ(data.options.format, TouchstoneFormat::RealImaginary);
    EXPECT_EQ(data.options.referenceResistance, 25);
    // The lone carriage return after the option line ends that line, or the first point would
    // vanish into its comment. The second point gathers 3, 2 and 4 values from three lines, the
    // nine it needs, and the last line has no end at all.
    ASSERT_EQ(data.pointCount(), 2u);
    EXPECT_EQ(data.frequencies[0], 1e6);
    EXPECT_EQ(data.frequencies[1], 2e6);
    // The file's order is N11 N21 N12 N22.
    EXPECT_EQ(data.value(0, 1, 1), Complex(0.1, 0.2));
    // Points are counted from 0, ports from 1. The second pair in the file is N21, so it belongs
    // to row 2, column 1; reading by rows would swap it with N12.
    EXPECT_EQ(data.value(0, 2, 1), Complex(0.3, 0.4));
    EXPECT_EQ(data.value(0, 1, 2), Complex(0.5, 0.6));
    EXPECT_EQ(data.value(0, 2, 2), Complex(0.7, 0.8));
    EXPECT_EQ(data.value(1, 1, 1), Complex(-0.1, 0.2));
    EXPECT_EQ(data.value(1, 2, 2), Complex(0.7, 0.8));
}

TEST(TouchstoneReader, MissingOptionFieldsTakeTheTouchstoneDefaults) {
    // GHZ, S, MA, R 50: 0.5 at 90 degrees is 0.5j.
    TouchstoneRead read = readText("#\n1.5 0.5 90\n");
    ASSERT_EQ(messageOf(read.problem), "");
    EXPECT_EQ(read.data.options.unit, FrequencyUnit::GHz);
    EXPECT_EQ(read.data.options.parameter, TouchstoneParameter::S);
    EXPECT_EQ(read.data.options.format, TouchstoneFormat::MagnitudeAngle);
    EXPECT_EQ(read.data.options.referenceResistance, 50);
    EXPECT_EQ(read.data.frequencies[0], 1.5e9);
    // The real part is not quite zero: the cosine of 90 degrees comes out near 6e-17, and half of
    // that stays under the tolerance.
    expectNear(read.data.value(0, 1, 1), {0, 0.5}, 1e-16, "MA");
}

TEST(TouchstoneReader, DecibelsAreTwentyLogOfTheMagnitude) {
    TouchstoneRead read = readText("# KHZ Y DB R 1\n10 -6.02059991327962 -45\n"
                                   "20 20 180\n");
    ASSERT_EQ(messageOf(read.problem), "");
    EXPECT_EQ(read.data.frequencies[1], 20e3);
    // -6.0206 dB is 10^(-6.0206/20) = 0.5. At -45 degrees that magnitude splits into equal parts
    // of 0.5/sqrt(2), the imaginary one negative.
    const double half = 0.5 / std::numbers::sqrt2;
    expectNear(read.data.value(0, 1, 1), {half, -half}, 1e-15, "-6 dB at -45 degrees");
    // 20 dB is 10^(20/20) = 10, and 180 degrees turns it to -10. Taking ten times the logarithm
    // would give 100.
    expectNear(read.data.value(1, 1, 1), {-10, 0}, 1e-14, "20 dB at 180 degrees");
}

// The noise block begins where the frequency drops, from 2 back to 1, on a line of five values. A
// drop on a full line of nine is an error instead, as the FrequencyFalls row below has it.
TEST(TouchstoneReader, TwoPortNoiseParametersAfterTheDataAreSkipped) {
    TouchstoneRead read = readText("# GHZ S MA R 50\n"
                                   "1 .9 10 .1 20 .1 30 .9 40\n"
                                   "2 .8 10 .2 20 .2 30 .8 40\n"
                                   "! noise parameters\n"
                                   "1 0.5 0.3 45 0.2\n"
                                   "2 0.6 0.3 50 0.2\n",
                                   2);
    ASSERT_EQ(messageOf(read.problem), "");
    EXPECT_EQ(read.data.pointCount(), 2u);
}

// A count of 0 means unknown: it is what the name gives without a known extension, and what a
// caller passes to have the name decide.
TEST(TouchstoneReader, PortCountComesFromTheExtensionWhenNotGiven) {
    EXPECT_EQ(touchstonePortsFromName("/a/b/part.s1p"), 1);
    EXPECT_EQ(touchstonePortsFromName("PART.S2P"), 2);
    EXPECT_EQ(touchstonePortsFromName("part.s3p"), 0);
    EXPECT_EQ(touchstonePortsFromName("s2p"), 0);
    // With 0 passed, the extension S2p makes this a two-port file, and the nine values fill one
    // point.
    TouchstoneRead read = readTouchstoneText("# HZ\n1 0 0 0 0 0 0 0 0\n", 0, "x.S2p");
    ASSERT_EQ(messageOf(read.problem), "");
    EXPECT_EQ(read.data.ports, 2);
    read = readTouchstoneText("# HZ\n1 0 0\n", 0, "x.txt");
    EXPECT_NE(messageOf(read.problem).find("cannot tell the number of ports"), std::string::npos)
        << messageOf(read.problem);
}

// One refused text. A line of 0 marks a fault of the whole file, whose message then carries no
// line number. The text is a std::string because some rows are put together from pieces.
struct MalformedCase {
    const char* name;
    std::string text;
    int ports;
    int line;
    const char* reason;
};

class TouchstoneMalformedTest : public testing::TestWithParam<MalformedCase> {};

// Checks the reason by a part of it, then builds the whole message from the place and the reader's
// own reason, so the wording of the place is fixed here once for all rows.
TEST_P(TouchstoneMalformedTest, IsRefusedWithItsLineAndReason) {
    const MalformedCase& c = GetParam();
    TouchstoneRead read = readTouchstoneText(c.text, c.ports, "bad.s2p");
    EXPECT_EQ(lineOf(read.problem), c.line) << messageOf(read.problem);
    EXPECT_NE(reasonOf(read.problem).find(c.reason), std::string::npos) << reasonOf(read.problem);
    const std::string where =
        c.line > 0 ? "Error in Touchstone file \"bad.s2p\", line " + std::to_string(c.line) + ": "
                   : "Error in Touchstone file \"bad.s2p\": ";
    EXPECT_EQ(messageOf(read.problem), where + reasonOf(read.problem));
    // Good points read before the fault must not be handed on: the FrequencyFalls row has two of
    // them.
    EXPECT_EQ(read.data.pointCount(), 0u);
}

// A complete two-port point of nine values at frequency 1, with its line end, so that rows can add
// lines before and after it.
const std::string twoPortLine = "1 .9 10 .1 20 .1 30 .9 40\n";

// Builds a one-port text that is correct but for its length: the frequencies count up from 1, so
// the order of points cannot be the fault that is found.
std::string manyPoints(size_t count) {
    std::string text = "# HZ S RI\n";
    for (size_t i = 1; i <= count; ++i) {
        text += std::to_string(i) + " 0 0\n";
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TouchstoneMalformedTest,
    testing::Values(
        MalformedCase{"Empty", "", 1, 0, "the file is empty"},
        MalformedCase{"OnlyComments", "! a\n! b\n", 1, 2, "ends without an option line"},
        MalformedCase{"DataBeforeOptionLine", "! a\n1 0.5 0\n# HZ\n", 1, 2,
                      "expected the option line"},
        MalformedCase{"NoData", "# HZ S RI R 50\n! nothing\n\n", 1, 3, "has no data"},
        MalformedCase{"NotANumber", "# HZ S RI\n1 0.5 0\n2 0.5 abc\n", 1, 3,
                      "expected a number, found \"abc\""},
        MalformedCase{"DecimalComma", "# HZ S RI\n1 0,5 0\n", 1, 2, "found \"0,5\""},
        MalformedCase{"InfinityWord", "# HZ S RI\n1 inf 0\n", 1, 2, "found \"inf\""},
        MalformedCase{"TwoSigns", "# HZ S RI\n1 +-1 0\n", 1, 2, "found \"+-1\""},
        MalformedCase{"NumberOutOfRange", "# HZ S RI\n1 1e999 0\n", 1, 2, "out of range"},
        MalformedCase{"DecibelsTooLarge", "# HZ S DB\n1 1e300 0\n", 1, 2, "too large"},
        MalformedCase{"FrequencyRepeated", "# HZ\n1 0.5 0\n1 0.5 0\n", 1, 3,
                      "\"1\" is not above the one before it"},
        MalformedCase{"FrequencyFalls",
                      "# HZ\n" + twoPortLine + "2 .9 10 .1 20 .1 30 .9 40\n" + twoPortLine, 2, 4,
                      "not above"},
        MalformedCase{"FrequencyNegative", "# HZ\n-1 0.5 0\n", 1, 2, "negative"},
        MalformedCase{"FrequencyTooLarge", "# GHZ\n1e305 0.5 0\n", 1, 2, "too large"},
        MalformedCase{"OnePortLineTooLong", "# HZ\n1 0.5 0 7\n", 1, 2,
                      "expected 3 values for a one-port frequency point"},
        MalformedCase{"TwoPortLineTooLong", "# HZ\n1 1 2 3 4 5 6 7 8 9 10\n", 2, 2,
                      "expected 9 values for a two-port frequency point (the frequency and "
                      "four pairs: N11 N21 N12 N22), found 11 on the line"},
        MalformedCase{"ContinuationTooLong", "# HZ\n1 1 2 3 4\n5 6 7 8 9 10\n", 2, 3,
                      "found 11 from line 2 on"},
        MalformedCase{"EndsInsideAPoint", "# HZ\n" + twoPortLine + "2 1 2 3 4\n! end\n", 2, 3,
                      "ends inside the frequency point that begins on this line: expected 9 "
                      "values, found 5"},
        MalformedCase{"UnknownOptionKeyword", "# HZ S RI R 50 XYZ\n1 0 0\n", 1, 1,
                      "unknown keyword \"XYZ\" on the option line"},
        MalformedCase{"TouchstoneTwoKeyword", "! c\n[Version] 2.0\n# HZ\n", 1, 2,
                      "unknown keyword \"[Version]\""},
        MalformedCase{"HParameters", "# HZ H RI R 50\n", 2, 1, "H parameters are not supported"},
        MalformedCase{"GParameters", "# g\n", 2, 1, "G parameters are not supported"},
        MalformedCase{"SecondOptionLine", "# HZ\n1 0 0\n# MHZ\n", 1, 3, "second option line"},
        MalformedCase{"UnitTwice", "# HZ MHZ\n", 1, 1, "frequency unit twice"},
        MalformedCase{"ResistanceMissing", "# HZ S RI R\n", 1, 1,
                      "expected the reference resistance in ohms after R, found the line's end"},
        MalformedCase{"ResistanceNotANumber", "# HZ R RI\n", 1, 1, "after R, found \"RI\""},
        MalformedCase{"ResistanceZero", "# R 0\n", 1, 1, "greater than 0"},
        MalformedCase{"PortResistancesDiffer", "# R 50 75\n", 2, 1,
                      "different reference resistances"},
        MalformedCase{"NoiseLineCount", "# HZ\n" + twoPortLine + "1 0.5 0.3 45 0.2\n1.5 0.5\n", 2,
                      4, "expected 5 values on a noise-parameter line"},
        MalformedCase{"NoiseFrequencyFalls",
                      "# HZ\n" + twoPortLine + "1 0.5 0.3 45 0.2\n0.5 0.5 0.3 45 0.2\n", 2, 4,
                      "noise-parameter frequency \"0.5\" is not above"},
        MalformedCase{"LineTooLong", "# HZ\n!" + std::string(touchstoneMaxLineLength, 'x'), 1, 2,
                      "longer than"},
        MalformedCase{"TooManyPoints", manyPoints(touchstoneMaxPoints + 1), 1,
                      static_cast<int>(touchstoneMaxPoints) + 2, "more than 1000000"},
        MalformedCase{"ThreePorts", "# HZ\n", 3, 0, "only one-port and two-port"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST(TouchstoneReader, OnePortLineTooShortMayContinueButNotEndTheFile) {
    // The first point has two of its three values on one line and the last on the next.
    TouchstoneRead read = readText("# HZ\n1 0.5\n0\n2 0.5 0\n");
    ASSERT_EQ(messageOf(read.problem), "");
    EXPECT_EQ(read.data.pointCount(), 2u);
}

// A file read from disk, in pieces, gives what the same text gives.
TEST(TouchstoneFile, StreamsAcrossReadBoundariesLikeText) {
    std::filesystem::path folder = makeScratchFolder("touchstone");
    std::string text = "! padding";
    // Put a CR LF across the first 64 KiB read.
    text += std::string(65535 - text.size(), '.');
    // The padding fills indexes 0 to 65534, so the carriage return is the last byte of the first
    // 64 KiB and the line feed the first byte after it. Taking the two for separate line ends
    // would shift the line numbers checked below.
    text += "\r\n# HZ S RI R 50\r\n";
    for (int i = 1; i <= 3000; ++i) {
        text += std::to_string(i) + " 0.25 -0.5\r\n";
    }
    // Guards the layout: if the padding changes, the pair no longer straddles the boundary and the
    // test would pass without testing it.
    ASSERT_EQ(text[65535], '\r');
    writeFile(folder / "part.s1p", text);
    TouchstoneRead fromFile = readTouchstoneFile((folder / "part.s1p").string());
    TouchstoneRead fromText = readTouchstoneText(text, 1, "part.s1p");
    ASSERT_EQ(messageOf(fromFile.problem), "");
    ASSERT_EQ(fromFile.data.pointCount(), 3000u);
    // Exact equality is right here, as both ways parse the same characters.
    EXPECT_EQ(fromFile.data.frequencies, fromText.data.frequencies);
    EXPECT_EQ(fromFile.data.values, fromText.data.values);

    // The first error stops the reading, with the same line number.
    writeFile(folder / "bad.s1p", text + "2999 0 0\r\n3001 0 0\r\n");
    TouchstoneRead bad = readTouchstoneFile((folder / "bad.s1p").string());
    EXPECT_EQ(lineOf(bad.problem), 3003);
    // Searching backwards from position 0 can match at the start alone, which makes this a test of
    // how the message begins.
    EXPECT_EQ(messageOf(bad.problem)
                  .rfind("Error in Touchstone file \"" + (folder / "bad.s1p").string() +
                             "\", line 3003: the frequency \"2999\"",
                         0),
              0u)
        << messageOf(bad.problem);
}

TEST(TouchstoneFile, ReadsOnlyRegularFiles) {
    std::filesystem::path folder = makeScratchFolder("touchstone");
    TouchstoneRead missing = readTouchstoneFile((folder / "none.s2p").string());
    EXPECT_EQ(messageOf(missing.problem), "Error in Touchstone file \"" +
                                              (folder / "none.s2p").string() +
                                              "\": cannot open it: No such file or directory");

    // The folder carries a valid extension, so the refusal cannot come from the port count.
    std::filesystem::create_directory(folder / "dir.s2p");
    EXPECT_EQ(reasonOf(readTouchstoneFile((folder / "dir.s2p").string()).problem),
              "it is not a regular file");

    // A FIFO without a writer would block an ordinary open.
    const std::string fifo = (folder / "pipe.s1p").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(reasonOf(readTouchstoneFile(fifo).problem), "it is not a regular file");

    // This file does not exist, yet the complaint is about its name: the port count is settled
    // before the file is opened.
    EXPECT_EQ(reasonOf(readTouchstoneFile((folder / "x.dat").string()).problem),
              "cannot tell the number of ports: the name must end in .s1p or .s2p");
}

// A name holding ESC or a newline must not reach the terminal raw, in any of
// the reader's messages: the file's own, a line's and the port count's.
TEST(TouchstoneFile, NamesInMessagesHaveTheirControlCharactersEscaped) {
    std::filesystem::path folder = makeScratchFolder("touchstone");
    const std::string name = "\x1b[31mred\npart.s1p";
    // What the messages should show: ESC as \x1B with capital digits, the newline as \n, the rest
    // of the name as it stands.
    const std::string shown = (folder / "\\x1B[31mred\\npart.s1p").string();
    EXPECT_EQ(messageOf(readTouchstoneFile((folder / name).string()).problem),
              "Error in Touchstone file \"" + shown +
                  "\": cannot open it: No such file or directory");
    writeFile(folder / name, "# HZ Z RI R 1\n1 2 x\n");
    EXPECT_EQ(messageOf(readTouchstoneFile((folder / name).string()).problem),
              "Error in Touchstone file \"" + shown + "\", line 2: expected a number, found \"x\"");
    // The third message, from the port count, is reached by passing 0 with a name that has no
    // known extension.
    EXPECT_EQ(
        messageOf(readTouchstoneText("", 0, "\x1b.dat").problem),
        "Error in Touchstone file \"\\x1B.dat\": cannot tell the number of ports: the name must "
        "end in .s1p or .s2p");
}

// ---- writing ----

TEST(TouchstoneWriter, ImpedanceFileHasItsOptionLineHeaderAndFifteenDigits) {
    // The values try the number format: -1/3 never ends and is cut to 15 digits, 1e10 is written
    // out while 1e20 takes an exponent, and negative zero keeps its sign. The first two numbers in
    // the inner braces are the real and imaginary parts that reach the file.
    const ImpedancePoint points[] = {
        {100000, {0.1, -1.0 / 3, 0, 0}, {}},
        {1234567.875, {2e-5, 15.915494309189535, 0, 0}, {}},
        {1e10, {-0.0, 1e20, 0, 0}, {}},
    };
    // A line break inside an entry starts a new comment line, while one at its end adds none. A
    // tab becomes a space, other control characters go, and an empty entry leaves a bare "!". A
    // character outside ASCII becomes one question mark however many bytes it has, and so does a
    // stray byte. The literal is split before "F" because a hex escape would take that letter as
    // one more digit.
    const std::vector<std::string> header = {"bypasscalc 0.1",
                                             "list file: bank.txt\r\nsecond line\n",
                                             "tab\there\x01, bell\x07 and DEL\x7f gone", "",
                                             "10 \xC2\xB5"
                                             "F, 5 \xE2\x82\xAC, \xB5 alone"};
    std::string text;
    // The writer may deliver the file in several pieces, so they are joined before the comparison.
    std::string error =
        writeImpedanceTouchstone(points, header, [&](std::string_view piece) { text += piece; });
    ASSERT_EQ(error, "");
    EXPECT_EQ(text, "! bypasscalc 0.1\r\n"
                    "! list file: bank.txt\r\n"
                    "! second line\r\n"
                    "! tab here, bell and DEL gone\r\n"
                    "!\r\n"
                    "! 10 ?F, 5 ?, ? alone\r\n"
                    "# HZ Z RI R 1\r\n"
                    "100000 0.1 -0.333333333333333\r\n"
                    "1234567.875 2e-05 15.9154943091895\r\n"
                    "10000000000 -0 1e+20\r\n");
}

// Writes with ',' as the decimal point in the C++ global locale and, where
// one is installed, in the C locale.
TEST(TouchstoneWriter, DecimalPointIsAPointWhateverTheLocale) {
    // Stands in for a locale with a decimal comma, so the C++ half of the test does not depend on
    // what is installed.
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the facet and deletes it, so there is no delete here. The call
    // returns the locale that was global before.
    const std::locale previous = std::locale::global(std::locale(std::locale(), new CommaPoint));
    // Copied into a string, because a later setlocale may overwrite the text behind the returned
    // pointer.
    std::string previousC = std::setlocale(LC_ALL, nullptr);
    // Stops at the first name that is installed. With none of them the C locale stays as it was,
    // and the test checks the C++ side alone.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) {
            break;
        }
    }
    const ImpedancePoint points[] = {{1.5, {0.25, -0.125, 0, 0}, {}}};
    std::string text;
    writeImpedanceTouchstone(points, {}, [&](std::string_view piece) { text += piece; });
    // Both locales are put back before the result is checked, as they belong to the whole process
    // and would carry over into other tests.
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previous);
    EXPECT_EQ(text, "# HZ Z RI R 1\r\n1.5 0.25 -0.125\r\n");
}

TEST(TouchstoneWriter, RefusesWhatCannotBeWrittenAndWritesNothing) {
    // One set of data that cannot be written, with a part of the expected reason.
    struct Case {
        const char* name;
        std::vector<double> frequencies;
        std::vector<Complex> values;
        TouchstoneFormat format;
        const char* reason;
    };
    // A bad value is named by its frequency: in NotFinite the first point is good, so the message
    // must say 2 Hz. Zero cannot be given in decibels, as its logarithm is minus infinity.
    // ValuesMissing has two frequencies for one value.
    const Case cases[] = {
        {"NotFinite", {1, 2}, {{1, 0}, {NAN, 0}}, TouchstoneFormat::RealImaginary, "at 2 Hz"},
        {"Infinite", {1}, {{INFINITY, 0}}, TouchstoneFormat::MagnitudeAngle, "at 1 Hz"},
        {"ZeroInDecibels", {1}, {{0, 0}}, TouchstoneFormat::DecibelAngle, "at 1 Hz"},
        {"NotIncreasing",
         {1, 1},
         {{1, 0}, {1, 0}},
         TouchstoneFormat::RealImaginary,
         "do not increase"},
        {"NegativeFrequency", {-1}, {{1, 0}}, TouchstoneFormat::RealImaginary, "-1 Hz"},
        {"NoPoints", {}, {}, TouchstoneFormat::RealImaginary, "no frequency points"},
        {"ValuesMissing", {1, 2}, {{1, 0}}, TouchstoneFormat::RealImaginary, "does not match"},
    };
    for (const Case& c : cases) {
        // The number of ports keeps its default; the rows give one value for a frequency, which
        // fits a one-port.
        TouchstoneData data;
        data.options.unit = FrequencyUnit::Hz;
        data.options.format = c.format;
        data.frequencies = c.frequencies;
        data.values = c.values;
        // Shows whether the writer delivered anything. It must check the data to the end before
        // its first piece, or a late fault would leave half a file.
        bool called = false;
        std::string error = writeTouchstone(data, {}, [&](std::string_view) { called = true; });
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(called) << c.name;
    }
}

// Every unit, parameter and format: what is written reads back to the same
// numbers (15 significant digits, angles through degrees).
TEST(TouchstoneWriter, WhatIsWrittenReadsBack) {
    // Goes through 2 x 4 x 3 x 3 = 72 combinations, with fresh data for each.
    for (int ports : {1, 2}) {
        for (FrequencyUnit unit :
             {FrequencyUnit::Hz, FrequencyUnit::kHz, FrequencyUnit::MHz, FrequencyUnit::GHz}) {
            for (TouchstoneParameter parameter :
                 {TouchstoneParameter::S, TouchstoneParameter::Y, TouchstoneParameter::Z}) {
                for (TouchstoneFormat format :
                     {TouchstoneFormat::RealImaginary, TouchstoneFormat::MagnitudeAngle,
                      TouchstoneFormat::DecibelAngle}) {
                    TouchstoneData data;
                    data.ports = ports;
                    // 37.5 differs from the default of 50, so a resistance lost on the way would
                    // be noticed.
                    data.options = {unit, parameter, format, 37.5};
                    for (int i = 0; i < 20; ++i) {
                        // Rises from 1e5 to about 2.4e9 in uneven steps, which gives frequencies
                        // with many digits in the larger units.
                        data.frequencies.push_back(1e5 * std::pow(1.7, i) + 0.1 * i);
                        // A point holds one value for one port and four for two.
                        for (int k = 0; k < ports * ports; ++k) {
                            // Magnitudes run from 1e-3 to about 5e5. The angles start at -3.1 and
                            // pass beyond half a turn, up to about 6.9 radians, so wrapping is
                            // tried as well.
                            data.values.push_back(
                                std::polar(std::pow(10.0, 0.3 * i - 3 + k), 0.37 * i - 3.1 + k));
                        }
                    }
                    TouchstoneText written = touchstoneText(data, {"round trip"});
                    ASSERT_EQ(written.error, "");
                    // The name x has no extension, so the number of ports has to be passed.
                    TouchstoneRead read = readTouchstoneText(written.text, ports, "x");
                    ASSERT_EQ(messageOf(read.problem), "") << written.text;
                    EXPECT_EQ(read.data.options.unit, unit);
                    EXPECT_EQ(read.data.options.parameter, parameter);
                    EXPECT_EQ(read.data.options.format, format);
                    EXPECT_EQ(read.data.options.referenceResistance, 37.5);
                    ASSERT_EQ(read.data.pointCount(), data.pointCount());
                    for (size_t i = 0; i < data.pointCount(); ++i) {
                        // Neighbouring doubles lie at least 1.1e-16 of their size apart, so this
                        // allows a single step between them at most.
                        EXPECT_NEAR(read.data.frequencies[i], data.frequencies[i],
                                    2e-16 * data.frequencies[i]);
                    }
                    for (size_t k = 0; k < data.values.size(); ++k) {
                        // Compares complex numbers rather than angles, so a full turn makes no
                        // difference. The bound leaves room for rounding in decibels: 114 dB in 15
                        // digits may be off by 5e-13 dB, which is about 6e-14 of the magnitude.
                        EXPECT_LE(std::abs(read.data.values[k] - data.values[k]),
                                  1e-13 * std::abs(data.values[k]))
                            << written.text;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace bypass
