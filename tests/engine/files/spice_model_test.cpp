// Makers' SPICE models: numbers with their scales, subcircuits with their
// continuations and calls, and every kind of model the reader refuses, each
// with its line and reason.
#include "engine/files/spice_model.h"

#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

namespace bypass {
namespace {

// One row of the number table. NaN can stand for a refusal because no text here may read as NaN:
// even "nan" itself is refused.
struct NumberCase {
    const char* text;
    double value; // NaN: not a number
};

class SpiceNumber : public testing::TestWithParam<NumberCase> {};

// The refused rows must branch off first: NaN equals nothing, itself included, so a comparison
// with it would fail whatever the reader returned.
TEST_P(SpiceNumber, ReadsScaleAndUnit) {
    const NumberCase& c = GetParam();
    const std::optional<double> value = parseSpiceNumber(c.text);
    if (std::isnan(c.value)) {
        EXPECT_FALSE(value.has_value()) << c.text;
    } else {
        // Leaves the test on a refusal, since the next check dereferences the optional.
        ASSERT_TRUE(value.has_value()) << c.text;
        // Compares within four units in the last place, because multiplying by a scale may round
        // differently from the literal: 10 times 1e-6 need not be the very double 10e-6.
        EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
    }
}

const double notNumber = std::nan("");

// Letter case does not matter, so 10F is ten femto and not ten farads, and mega has to be spelt
// meg: 15m is 0.015 but 1MEG is 1e6. An exponent and a scale multiply, 1e3k being 1000 x 1000. A
// unit may follow the scale, as in 15mOhm, but not just any word: 1uFarad is refused. 1e999 is
// refused because it overflows a double.
INSTANTIATE_TEST_SUITE_P(
    Table, SpiceNumber,
    testing::Values(NumberCase{"1", 1}, NumberCase{"2.5", 2.5}, NumberCase{".5", 0.5},
                    NumberCase{"1e-6", 1e-6}, NumberCase{"1E3", 1e3}, NumberCase{"-2", -2},
                    NumberCase{"10f", 10e-15}, NumberCase{"10F", 10e-15}, NumberCase{"3p", 3e-12},
                    NumberCase{"4N", 4e-9}, NumberCase{"10uF", 10e-6}, NumberCase{"10U", 10e-6},
                    NumberCase{"15m", 15e-3}, NumberCase{"15mOhm", 15e-3}, NumberCase{"2k", 2e3},
                    NumberCase{"1meg", 1e6}, NumberCase{"1MEG", 1e6}, NumberCase{"1Meg", 1e6},
                    NumberCase{"3g", 3e9}, NumberCase{"2T", 2e12}, NumberCase{"1.2nH", 1.2e-9},
                    NumberCase{"1e3k", 1e6}, NumberCase{"0", 0}, NumberCase{"abc", notNumber},
                    NumberCase{"1x", notNumber}, NumberCase{"1a", notNumber},
                    NumberCase{"1e", notNumber}, NumberCase{"1..2", notNumber},
                    NumberCase{"{cval}", notNumber}, NumberCase{"", notNumber},
                    NumberCase{"1e999", notNumber}, NumberCase{"nan", notNumber},
                    NumberCase{"1uFarad", notNumber}));

// One text mixes the forms a maker's file may take, and the test follows it through reading,
// choosing the top subcircuit and laying it out. The order of the lines matters: the checks below
// count on their numbers and on the order of the elements.
TEST(SpiceModel, ReadsSubcircuitsWithContinuationsCommentsAndCalls) {
    const SpiceModelRead read = readSpiceModelText("Maker's library, first line a title\n"
                                                   "* a comment\n"
                                                   ".SUBCKT Cap100n 1 2\n"
                                                   "R1 1 a 12m ; the ESR\n"
                                                   "L1 a b\n"
                                                   "* a comment between continuations\n"
                                                   "+ 0.4nH $ the ESL\n"
                                                   "X1 b 2 core\n"
                                                   ".ENDS Cap100n\n"
                                                   ".subckt CORE p q\n"
                                                   "c1 p q c=100N\n"
                                                   "Rleak p q 1G\n"
                                                   ".ends\n"
                                                   "V1 x 0 1\n" // a test bench, not the model
                                                   ".end\n"
                                                   ".subckt after 1 2\n",
                                                   "maker.lib");
    ASSERT_EQ(read.error, "");
    // The subcircuit named after stands behind .end and so is not read. V1 stands outside both
    // definitions and is passed over, while the same element inside one is refused, as the Source
    // row below expects.
    ASSERT_EQ(read.model.subcircuits.size(), 2u);
    const SpiceSubcircuit& cap = read.model.subcircuits[0];
    EXPECT_EQ(cap.name, "Cap100n");
    EXPECT_EQ(cap.ports, (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(cap.elements.size(), 3u);
    EXPECT_EQ(cap.elements[0].value, 12e-3);
    EXPECT_EQ(cap.elements[1].kind, 'L');
    EXPECT_DOUBLE_EQ(cap.elements[1].value, 0.4e-9);
    EXPECT_EQ(cap.elements[1].line, 5);
    // The callee keeps the spelling of the call, core, although the definition says CORE. Whoever
    // looks it up must ignore case.
    EXPECT_EQ(cap.elements[2].callee, "core");
    // The value was written as c=100N: the element's own letter and an equals sign may stand
    // before it.
    EXPECT_DOUBLE_EQ(read.model.subcircuits[1].elements[0].value, 100e-9);

    // A top subcircuit is one that no other calls. Cap100n calls CORE, so CORE drops out and one
    // is left.
    const std::vector<const SpiceSubcircuit*> top = topSubcircuits(read.model);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->name, "Cap100n");

    // The name asked for differs in case from the one in the file and must still be found.
    const FlatCircuit flat = flattenSubcircuit(read.model, "cap100N", "maker.lib");
    ASSERT_EQ(flat.error, "");
    EXPECT_EQ(flat.nodeCount, 4); // the ports, a and b; the core's ports are b and 2
    // R1 and L1 come from the capacitor itself, c1 and Rleak from the call X1, which is replaced
    // by what it calls.
    ASSERT_EQ(flat.elements.size(), 4u);
    // A called element takes the name of its call as a prefix, which keeps names apart when a
    // subcircuit is called more than once.
    EXPECT_EQ(flat.elements[2].name, "X1.c1");
    // Nodes are numbered from 0 with the ports first, so port 2 is node 1. The core's q is tied to
    // that port by the call "X1 b 2 core".
    EXPECT_EQ(flat.elements[2].to, 1);
}

// One refused model. The name becomes part of the test's name, so it must be unique and hold
// letters and digits; the line is counted from 1.
struct BadModel {
    const char* name;
    const char* text;
    int line;
    const char* reason; // a part of the reason
};

class RefusedModel : public testing::TestWithParam<BadModel> {};

// Reads the model and, if that succeeds, lays it out, so that one table serves both stages. A row
// does not say which stage is to find its fault.
TEST_P(RefusedModel, NamesLineAndReason) {
    const BadModel& bad = GetParam();
    const SpiceModelRead read = readSpiceModelText(bad.text, "bad.lib");
    std::string error = read.error;
    int line = read.errorLine;
    // Lays out the first subcircuit in the text, so a row whose fault shows only in the layout
    // must reach it from there. Calling front() needs at least one subcircuit; the reader's
    // refusal of a text without one guarantees that.
    if (error.empty()) {
        // Some faults are the circuit's, found when it is laid out.
        const FlatCircuit flat =
            flattenSubcircuit(read.model, read.model.subcircuits.front().name, "bad.lib");
        error = flat.error;
        line = flat.errorLine;
    }
    ASSERT_NE(error, "") << bad.name;
    EXPECT_EQ(line, bad.line) << error;
    // The line must stand in the message as well as in the field checked above; the two could
    // drift apart.
    EXPECT_NE(error.find("Error in SPICE model file \"bad.lib\", line " + std::to_string(bad.line) +
                         ": "),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedModel,
    testing::Values(
        BadModel{"NoSubcircuit", "* only\nR1 1 2 1\n", 2, "holds no subcircuit"},
        BadModel{"Empty", "", 1, "holds no subcircuit"},
        BadModel{"ThreePorts", ".subckt c 1 2 3\nR1 1 2 1\nR2 2 3 1\n.ends\n", 1, "has 3 ports"},
        BadModel{"OnePort", ".subckt c 1\nR1 1 a 1\nR2 a 1 1\n.ends\n", 1, "has 1 port;"},
        BadModel{"Diode", ".subckt c 1 2\nR1 1 2 1\nD1 1 2 dmod\n.ends\n", 3, "\"D1\" is a diode"},
        BadModel{"Source", ".subckt c 1 2\nV1 1 2 1\n.ends\n", 2, "a voltage source"},
        BadModel{"Behavioural", ".subckt c 1 2\nB1 1 2 I=V(1)\n.ends\n", 2, "behavioural"},
        BadModel{"Coupling", ".subckt c 1 2\nL1 1 2 1n\nK1 L1 L1 0.5\n.ends\n", 3, "coupling"},
        BadModel{"Zero", ".subckt c 1 2\nC1 1 2 0\n.ends\n", 2, "is zero"},
        BadModel{"Negative", ".subckt c 1 2\nC1 1 2 -1n\n.ends\n", 2, "is negative"},
        BadModel{"NotANumber", ".subckt c 1 2\nR1 1 2 {rval}\n.ends\n", 2, "is not a number"},
        BadModel{"NoValue", ".subckt c 1 2\nR1 1 2\n.ends\n", 2, "two nodes and a value"},
        BadModel{"Parameters", ".subckt c 1 2\nR1 1 2 1 tc1=0.1\n.ends\n", 2, "only a plain value"},
        BadModel{"DanglingNode", ".subckt c 1 2\nR1 1 2 1\nR2 2 x 1\n.ends\n", 3,
                 "no other element"},
        BadModel{"BothEndsOneNode", ".subckt c 1 2\nR1 1 2 1\nR2 a A 1\n.ends\n", 3,
                 "two ends are one node"},
        BadModel{"ShortThroughCall",
                 ".subckt c 1 2\nR1 1 2 1\nX1 1 1 r\n.ends\n.subckt r a b\nR9 a b 1\n.ends\n", 6,
                 "two ends on one node"},
        BadModel{"CallsItself", ".subckt c 1 2\nR1 1 2 1\nX1 1 2 c\n.ends\n", 3, "calls itself"},
        BadModel{"CallsItselfThroughAnother",
                 ".subckt c 1 2\nX1 1 2 d\n.ends\n.subckt d 1 2\nX2 1 2 c\n.ends\n", 5,
                 "calls itself"},
        BadModel{"UnknownCall", ".subckt c 1 2\nX1 1 2 nothere\n.ends\n", 2, "does not hold"},
        BadModel{"CallPortCount",
                 ".subckt c 1 2\nX1 1 2 d\n.ends\n.subckt d 1 2 3\nR1 1 2 1\n.ends\n", 2,
                 "which has 3 ports"},
        BadModel{"NoEnds", "* lib\n.subckt c 1 2\nR1 1 2 1\n", 2, "has no .ENDS"},
        BadModel{"EndsWithoutSubckt", ".ends\n", 1, ".ENDS without"},
        BadModel{"NestedDefinition", ".subckt c 1 2\n.subckt d 1 2\n.ends\n.ends\n", 2,
                 "defined inside"},
        BadModel{"ModelCard", ".subckt c 1 2\n.param x=1\nR1 1 2 1\n.ends\n", 2, "is not read"},
        BadModel{"Ground", ".subckt c 1 2\nR1 1 0 1\nR2 0 2 1\n.ends\n", 2, "global ground"},
        BadModel{"SubcktParameters", ".subckt c 1 2 params: c=1n\nC1 1 2 1n\n.ends\n", 1,
                 "takes parameters"},
        BadModel{"LonelyContinuation", "+ R1 1 2 1\n", 1, "continues no line"},
        BadModel{"SecondName", ".subckt c 1 2\nR1 1 2 1\n.ends\n.SUBCKT C 1 2\nR1 1 2 1\n.ends\n",
                 4, "a second subcircuit"},
        BadModel{"SecondElement", ".subckt c 1 2\nR1 1 2 1\nr1 1 2 1\n.ends\n", 3,
                 "a second element"},
        BadModel{"Island", ".subckt c 1 2\nR1 1 2 1\nR2 a b 1\nR3 b a 2\n.ends\n", 3,
                 "not joined to its ports"},
        BadModel{"PortsApart", ".subckt c 1 2\nR1 1 a 1\nR2 a 1 2\nR3 2 b 1\nR4 b 2 1\n.ends\n", 1,
                 "are not joined"},
        BadModel{"PortWithoutElement", ".subckt c 1 2\nR1 1 a 1\nR2 a 1 1\n.ends\n", 1,
                 "has no element on it"}),
    [](const testing::TestParamInfo<BadModel>& info) { return std::string(info.param.name); });

// Each of s0 to s149 calls the next, so there is no loop and the check for self-calls cannot help.
// A separate limit on depth must stop the reader, and it does so while reading, before any layout.
TEST(SpiceModel, CallsNestedTooDeepAreRefusedWithoutRecursingForever) {
    std::string text;
    for (int level = 0; level < 150; ++level) {
        text += ".subckt s" + std::to_string(level) + " 1 2\nX1 1 2 s" + std::to_string(level + 1) +
                "\n.ends\n";
    }
    // Ends the chain: without s150 the call in s149 would name an unknown subcircuit, and that
    // could be the error reported instead.
    text += ".subckt s150 1 2\nR1 1 2 1\n.ends\n";
    const SpiceModelRead read = readSpiceModelText(text, "deep.lib");
    EXPECT_NE(read.error.find("nested more than 100 deep"), std::string::npos) << read.error;
}

// The nesting is about twenty deep, well within the limit on depth, so only a limit on size can
// stop this model. The copies double from level to level while the text grows by one small
// definition.
TEST(SpiceModel, ExpansionBeyondTheLimitIsRefused) {
    // Each level calls the next twice: 2^20 resistors laid out.
    std::string text = ".subckt top 1 2\nX1 1 2 l1\n.ends\n";
    // Stops at l19, whose two calls go to l20. That one is added after the loop and holds the
    // resistor.
    for (int level = 1; level < 20; ++level) {
        const std::string next = "l" + std::to_string(level + 1);
        text += ".subckt l" + std::to_string(level) + " 1 2\nXa 1 2 " + next + "\nXb 1 2 " + next +
                "\n.ends\n";
    }
    text += ".subckt l20 1 2\nR1 1 2 1\n.ends\n";
    const SpiceModelRead read = readSpiceModelText(text, "wide.lib");
    // Reading must succeed: the text is small and correct, and its size shows only when the calls
    // are expanded.
    ASSERT_EQ(read.error, "");
    const FlatCircuit flat = flattenSubcircuit(read.model, "top", "wide.lib");
    EXPECT_NE(flat.error.find("more than 300 nodes and elements"), std::string::npos) << flat.error;
}

TEST(SpiceModelFile, ReadsARegularFileAndRefusesOthers) {
    const std::filesystem::path folder = makeScratchFolder("spice_model");
    const std::filesystem::path model = folder / "part.lib";
    // The lines end in CR LF. A carriage return left on a line would cling to the value 5m or to
    // the closing .ENDS.
    writeFile(model, ".SUBCKT part 1 2\r\nC1 1 a 1u\r\nR1 a 2 5m\r\n.ENDS\r\n");
    const SpiceModelRead read = readSpiceModelFile(model.string());
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.model.subcircuits.size(), 1u);
    EXPECT_EQ(read.model.subcircuits[0].elements[1].value, 5e-3);

    const SpiceModelRead folderRead = readSpiceModelFile(folder.string());
    EXPECT_NE(folderRead.error.find("it is not a regular file"), std::string::npos);
    const std::filesystem::path fifo = folder / "pipe.lib";
    // Opening a FIFO for reading waits for a writer, and none comes here. A reader that opened it
    // in the ordinary way would hang the test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_NE(readSpiceModelFile(fifo.string()).error.find("not a regular file"),
              std::string::npos);
    EXPECT_NE(readSpiceModelFile((folder / "missing.lib").string()).error.find("cannot open it"),
              std::string::npos);

    // A sparse file just over the limit: refused before it is read.
    const std::filesystem::path large = folder / "large.lib";
    writeFile(large, ".SUBCKT part 1 2\n");
    // Growing the file fills it with zero bytes that need no disk space where the file system
    // keeps sparse files. One byte over is the smallest size to be refused.
    std::filesystem::resize_file(large, spiceModelMaxBytes + 1);
    const SpiceModelRead largeRead = readSpiceModelFile(large.string());
    EXPECT_NE(largeRead.error.find("larger than 64 MiB"), std::string::npos) << largeRead.error;
    std::filesystem::remove_all(folder);
}

// The name holds a real newline, which the message must show as a backslash and an n, or one error
// would spread over two lines. The whole message is compared here, while the table above checks
// parts.
TEST(SpiceModelFile, ErrorsNameTheFileEscaped) {
    const SpiceModelRead read =
        readSpiceModelText(".subckt c 1 2\nQ1 1 2 3 npn\n.ends\n", "a\nb.lib");
    EXPECT_EQ(read.error,
              "Error in SPICE model file \"a\\nb.lib\", line 2: the element \"Q1\" is a "
              "transistor: a capacitor's model is read only from R, L and C elements "
              "and subcircuit calls");
}

// The extension alone decides, in either case. A bare "lib" without a dot has no extension and is
// refused.
TEST(SpiceModelFile, NamesOfModelFiles) {
    for (const char* name : {"a.lib", "a.LIB", "b.mod", "c.sub", "d.cir", "e.SP"}) {
        EXPECT_TRUE(isSpiceModelName(name)) << name;
    }
    for (const char* name : {"a.s2p", "a.spice", "lib", "a.csv"}) {
        EXPECT_FALSE(isSpiceModelName(name)) << name;
    }
}

} // namespace
} // namespace bypass
