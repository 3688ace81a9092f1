// Makers' SPICE models of capacitors (.lib, .mod, .sub, .cir, .sp): the
// subcircuits (.SUBCKT ... .ENDS) made of R, L and C elements and calls of
// other subcircuits, read line by line, and one of them laid out flat as the
// circuit between its two ports.
//
// SPICE's own rules are kept: names are not case sensitive, a line beginning
// with "*" is a comment, so is the rest of a line after ";" or after "$" that
// follows a blank, a line beginning with "+" continues the one before it, and
// a number may end in a scale (f p n u m k meg g t, any case) and a unit
// ("10uF", "1.5nH", "10mOhm"). Everything outside the subcircuits (a test
// bench's sources and analyses) is left alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bypass {

struct SpiceElement {
    char kind = 'R';                // 'R', 'L', 'C', or 'X' for a subcircuit call
    std::string name;               // as written
    std::vector<std::string> nodes; // lower case
    double value = 0;               // ohms, henries or farads; 0 for a call
    std::string callee;             // the called subcircuit, lower case
    int line = 0;                   // where the element begins, from 1
};

struct SpiceSubcircuit {
    std::string name;               // as written
    std::string key;                // lower case
    std::vector<std::string> ports; // lower case
    std::vector<SpiceElement> elements;
    int line = 0; // of its .SUBCKT line
};

struct SpiceModel {
    std::vector<SpiceSubcircuit> subcircuits; // in file order
    int lineCount = 0;

    const SpiceSubcircuit* find(std::string_view name) const; // any case; nullptr if none
    // Appends a subcircuit (its key not yet in the model) and indexes it by its
    // key, so that a library of many thousand is looked up at once.
    void add(SpiceSubcircuit subcircuit);

    std::unordered_map<std::string, size_t> indexByKey; // into subcircuits
};

struct SpiceModelRead {
    SpiceModel model;
    // Empty on success; otherwise the whole message: Error in SPICE model file
    // "x.lib", line 7: <reason>.
    std::string error;
    int errorLine = 0; // from 1
    std::string reason;
};

// The largest model file read.
inline constexpr std::uintmax_t spiceModelMaxBytes = std::uintmax_t{64} << 20;
// The deepest subcircuit calls go.
inline constexpr int spiceModelMaxNesting = 100;
// The longest line (a logical line, continuations joined).
inline constexpr size_t spiceModelMaxLineLength = size_t{1} << 20;

// Whether the name ends in .lib, .mod, .sub, .cir or .sp (any case).
bool isSpiceModelName(std::string_view path);

// A SPICE number: the whole token, its scale and unit letters included; not
// finite or not a number gives nullopt.
std::optional<double> parseSpiceNumber(std::string_view token);

// Reads the model's lines one by one; the first error ends the reading.
class SpiceModelParser {
  public:
    // The next physical line, without its line end. Returns false once an error
    // has been found (later lines are not looked at).
    bool line(std::string_view text);
    // After the last line: the model, checked as a whole (every call names a
    // subcircuit with as many ports, no subcircuit calls itself, at least one
    // subcircuit), or the first error.
    SpiceModelRead finish(std::string_view name);

  private:
    bool logicalLine(std::string_view text, int number);
    bool topLevelLine(const std::vector<std::string>& tokens, int number);
    bool subcircuitLine(const std::vector<std::string>& tokens, int number);
    bool fail(int number, std::string reason);

    SpiceModel model_;
    std::string pending_; // the logical line being joined
    int pendingLine_ = 0;
    int lineNumber_ = 0;
    bool inSubcircuit_ = false;
    bool inControl_ = false;
    bool ended_ = false; // after .END
    int errorLine_ = 0;
    std::string reason_;
};

// A refusal of the file `name` at `line` (0: not one line's), for the reason.
SpiceModelRead spiceModelRefusal(std::string_view name, std::int64_t line, std::string reason);

// The same reading from text held in memory; name stands for the file.
SpiceModelRead readSpiceModelText(std::string_view text, std::string_view name);

// Reads a regular file of at most spiceModelMaxBytes, streamed; anything else
// is refused before it is read.
SpiceModelRead readSpiceModelFile(const std::string& path);

// The subcircuits no other one calls, in file order: a library's parts.
std::vector<const SpiceSubcircuit*> topSubcircuits(const SpiceModel& model);

// One subcircuit laid out flat: nodes numbered from 0, the first port 0 and
// the second port 1.
struct FlatElement {
    char kind = 'R'; // 'R', 'L' or 'C'
    double value = 0;
    int from = 0;
    int to = 0;
    int line = 0;
    std::string name; // with the calls leading to it: "x1.x2.r3"
};

struct FlatCircuit {
    int nodeCount = 0;
    std::vector<FlatElement> elements;
    std::string error; // the whole message as for reading; empty on success
    int errorLine = 0;
    std::string reason;
};

// The largest circuit laid out: nodes and elements together (each is an
// unknown of the circuit's equations, solved densely at every point).
inline constexpr int spiceModelMaxUnknowns = 300;

// Lays out the subcircuit `name` with its calls expanded, and refuses a
// circuit whose impedance between its ports is not defined by its elements:
// other than two ports, a node (other than a port) with one element on it,
// an element whose two ends are one node, a port without an element, a part
// not joined to the ports, ports not joined to each other.
FlatCircuit flattenSubcircuit(const SpiceModel& model, std::string_view name,
                              std::string_view fileName);

} // namespace bypass
