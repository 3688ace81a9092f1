// The model's lines read one by one: continuations joined, comments dropped,
// each line taken into the subcircuit it belongs to or refused with its reason.
#include "engine/files/spice_model.h"

#include "engine/files/spice_words.h"

#include <cctype>
#include <set>

namespace bypass {

namespace {

// Words for the refusal of an element, chosen by its first letter. The letter must be upper case
// already; R, L, C and X are handled before this is called.
const char* kindName(char kind) {
    switch (kind) {
    case 'B':
        return "a behavioural source";
    case 'D':
        return "a diode";
    case 'E':
    case 'G':
        return "a voltage-controlled source";
    case 'F':
    case 'H':
        return "a current-controlled source";
    case 'I':
        return "a current source";
    case 'V':
        return "a voltage source";
    case 'K':
        return "a coupling of inductors";
    case 'J':
    case 'M':
    case 'Q':
    case 'Z':
        return "a transistor";
    case 'O':
    case 'T':
    case 'U':
    case 'Y':
        return "a transmission line";
    case 'S':
    case 'W':
        return "a switch";
    case 'A':
        return "a code model";
    default:
        return "not an R, L or C element";
    }
}

} // namespace

// The pointer leads into the subcircuits vector, so a later add may make it invalid.
const SpiceSubcircuit* SpiceModel::find(std::string_view name) const {
    const auto found = indexByKey.find(spiceLowerCase(name));
    return found == indexByKey.end() ? nullptr : &subcircuits[found->second];
}

void SpiceModel::add(SpiceSubcircuit subcircuit) {
    // The size before the push is the index the new subcircuit will get, so this line must stay
    // ahead of push_back. emplace leaves an existing key alone, which is why a duplicate has to be
    // refused before add is called.
    indexByKey.emplace(subcircuit.key, subcircuits.size());
    subcircuits.push_back(std::move(subcircuit));
}

// Records the error and returns false, so that callers can return its result directly. A reason
// that is not empty is the parser's mark of failure, so no caller may pass an empty one.
bool SpiceModelParser::fail(int number, std::string reason) {
    errorLine_ = number;
    reason_ = std::move(reason);
    return false;
}

// Works one logical line behind the input: a line is held in pending_ until the next line that is
// not blank, a comment or a continuation shows that it is complete. The last logical line is
// therefore still in pending_ when the input ends.
bool SpiceModelParser::line(std::string_view text) {
    if (!reason_.empty()) {
        return false;
    }
    // Counted before the .END test, so blank lines, comments and lines after .END are numbered too
    // and messages match the file.
    ++lineNumber_;
    if (ended_) {
        return true;
    }
    size_t first = 0;
    while (first < text.size() && isSpiceBlank(text[first])) {
        ++first;
    }
    if (first == text.size() || text[first] == '*') {
        return true; // blank and comment lines do not end a continued line
    }
    if (text[first] == '+') {
        // Line numbers start at 1, so 0 means that no line has been held yet.
        if (pendingLine_ == 0) {
            return fail(lineNumber_, "a continuation line (\"+\") continues no line");
        }
        // The blank keeps words apart across the join: "R1 a" followed by "+b 5" reads as "R1 a b
        // 5".
        pending_ += ' ';
        pending_ += withoutSpiceComment(text.substr(first + 1));
        if (pending_.size() > spiceModelMaxLineLength) {
            // Reported at the line where the logical line began, as are the errors found once it
            // is read.
            return fail(pendingLine_, "the line is longer than 1 MiB with its continuations");
        }
        return true;
    }
    // The held line is complete now and is read before the new one takes its place; its number
    // goes with it, since lineNumber_ has already moved on.
    if (pendingLine_ != 0 && !logicalLine(pending_, pendingLine_)) {
        return false;
    }
    pending_ = std::string(withoutSpiceComment(text.substr(first)));
    pendingLine_ = lineNumber_;
    return true;
}

bool SpiceModelParser::logicalLine(std::string_view text, int number) {
    const std::vector<std::string> tokens = spiceTokens(text);
    // The test of ended_ is needed here as well as in line(): a held .END is read only when the
    // next line arrives, and that next line is then already stored in pending_.
    if (tokens.empty() || ended_) {
        return true;
    }
    return inSubcircuit_ ? subcircuitLine(tokens, number) : topLevelLine(tokens, number);
}

bool SpiceModelParser::topLevelLine(const std::vector<std::string>& tokens, int number) {
    const std::string command = spiceLowerCase(tokens[0]);
    // Inside a control block lines are passed over until .endc, so even a .SUBCKT there opens
    // nothing.
    if (inControl_) {
        inControl_ = command != ".endc";
        return true;
    }
    if (command == ".control") {
        inControl_ = true;
    } else if (command == ".end") {
        ended_ = true;
    } else if (command == ".ends") {
        return fail(number, ".ENDS without a .SUBCKT before it");
    } else if (command == ".subckt") {
        if (tokens.size() < 2) {
            return fail(number, ".SUBCKT without a name");
        }
        SpiceSubcircuit subcircuit;
        subcircuit.name = tokens[1];
        subcircuit.key = spiceLowerCase(tokens[1]);
        subcircuit.line = number;
        // Keeps the rule that add relies on: each key is in the model once. "CAP" and "cap" count
        // as the same name.
        if (model_.find(subcircuit.key) != nullptr) {
            return fail(number, "a second subcircuit named " + quotedSpiceText(tokens[1]) +
                                    " (the first is at line " +
                                    std::to_string(model_.find(subcircuit.key)->line) + ")");
        }
        std::set<std::string> seen;
        for (size_t k = 2; k < tokens.size(); ++k) {
            const std::string port = spiceLowerCase(tokens[k]);
            if (port == "params:" || port.find('=') != std::string::npos) {
                return fail(number, "the subcircuit " + quotedSpiceText(tokens[1]) +
                                        " takes parameters (" + quotedSpiceText(tokens[k]) +
                                        "): only fixed R, L and C values are read");
            }
            if (port == "0") {
                return fail(number, "node 0 is the global ground and cannot be a port");
            }
            // Ports are compared in lower case, so "A" and "a" are one port named twice.
            if (!seen.insert(port).second) {
                return fail(number, "the port " + quotedSpiceText(tokens[k]) + " is named twice");
            }
            subcircuit.ports.push_back(port);
        }
        // Added while still without elements: subcircuitLine fills the last subcircuit of the
        // model, and a later one of the same name is found at once.
        model_.add(std::move(subcircuit));
        inSubcircuit_ = true;
    }
    // Anything else outside a subcircuit (a title, a test bench) is not the model.
    return true;
}

bool SpiceModelParser::subcircuitLine(const std::vector<std::string>& tokens, int number) {
    // The open subcircuit is the last one, since a .SUBCKT inside another is refused and nothing
    // else adds to the model. The reference holds for this call, which adds no subcircuit.
    SpiceSubcircuit& subcircuit = model_.subcircuits.back();
    const std::string& name = tokens[0];
    if (name.front() == '.') {
        const std::string command = spiceLowerCase(name);
        if (command == ".ends") {
            // The name after .ENDS may be left out; if given it must be the open subcircuit's, in
            // any case.
            if (tokens.size() > 1 && spiceLowerCase(tokens[1]) != subcircuit.key) {
                return fail(number, ".ENDS " + quotedSpiceText(tokens[1]) +
                                        " closes the subcircuit " +
                                        quotedSpiceText(subcircuit.name));
            }
            inSubcircuit_ = false;
            return true;
        }
        if (command == ".subckt") {
            return fail(number, "a subcircuit defined inside the subcircuit " +
                                    quotedSpiceText(subcircuit.name) + " (line " +
                                    std::to_string(subcircuit.line) + ") is not read");
        }
        if (command == ".end") {
            return fail(number, ".END inside the subcircuit " + quotedSpiceText(subcircuit.name) +
                                    ": its .ENDS is missing");
        }
        return fail(number, quotedSpiceText(name) + " inside the subcircuit " +
                                quotedSpiceText(subcircuit.name) +
                                " is not read: only R, L and C elements and subcircuit calls");
    }
    SpiceElement element;
    element.kind = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
    element.name = name;
    element.line = number;
    // Names are compared in lower case, so "r1" after "R1" is refused. The scan covers this
    // subcircuit alone; another may use the same name.
    for (const SpiceElement& other : subcircuit.elements) {
        if (spiceLowerCase(other.name) == spiceLowerCase(name)) {
            return fail(number, "a second element named " + quotedSpiceText(name) +
                                    " (the first is at line " + std::to_string(other.line) + ")");
        }
    }
    const std::string subject = "the element " + quotedSpiceText(name);
    if (element.kind == 'X') {
        if (tokens.size() < 2) {
            return fail(number, subject + " names no subcircuit");
        }
        // Parameters are refused before the callee is taken, because the last word is read as its
        // name: "X1 a b CAP n=2" would otherwise call "n=2".
        for (size_t k = 1; k < tokens.size(); ++k) {
            if (tokens[k].find('=') != std::string::npos ||
                spiceLowerCase(tokens[k]) == "params:") {
                return fail(number, subject + " passes parameters (" + quotedSpiceText(tokens[k]) +
                                        "): only fixed R, L and C values are read");
            }
        }
        // The words between the element's name and the callee are its nodes: "X1 a b CAP" joins a
        // and b to the ports of "cap" in that order. The callee is not looked up here, so it may
        // be defined further down the file.
        element.callee = spiceLowerCase(tokens.back());
        for (size_t k = 1; k + 1 < tokens.size(); ++k) {
            element.nodes.push_back(spiceLowerCase(tokens[k]));
        }
    } else if (element.kind == 'R' || element.kind == 'L' || element.kind == 'C') {
        if (tokens.size() < 4) {
            return fail(number, subject + " needs two nodes and a value");
        }
        std::string valueText = tokens[3];
        const std::string prefix =
            std::string(1, static_cast<char>(std::tolower(element.kind))) + "=";
        // Accepts the value written as "C=10uF" for a C element: the prefix is "c=", and cutting
        // two characters leaves "10uF". The lower-case copy serves the comparison only, so
        // messages quote the text as written.
        if (spiceLowerCase(valueText).rfind(prefix, 0) == 0) {
            valueText = valueText.substr(2);
        }
        if (tokens.size() > 4) {
            return fail(number, subject + " has " + quotedSpiceText(tokens[4]) +
                                    " after its value: only a plain value is read");
        }
        const std::optional<double> value = parseSpiceNumber(valueText);
        if (!value) {
            return fail(number,
                        subject + "'s value " + quotedSpiceText(valueText) + " is not a number");
        }
        // Each R, L or C element that is stored therefore has a value above 0.
        if (*value <= 0) {
            return fail(number, subject + "'s value " + quotedSpiceText(valueText) +
                                    (*value == 0 ? " is zero" : " is negative"));
        }
        element.value = *value;
        element.nodes = {spiceLowerCase(tokens[1]), spiceLowerCase(tokens[2])};
        // Catches only ends with the same name. Two different names can still meet on one node
        // when a call joins two ports together, which flattenSubcircuit checks again.
        if (element.nodes[0] == element.nodes[1]) {
            return fail(number,
                        subject + "'s two ends are one node, " + quotedSpiceText(tokens[1]));
        }
    } else {
        return fail(number, subject + " is " + kindName(element.kind) +
                                ": a capacitor's model is read only from R, L and C elements "
                                "and subcircuit calls");
    }
    // Runs for calls as well as for R, L and C. The node names are in lower case by now, so "GND"
    // is caught too.
    for (const std::string& node : element.nodes) {
        if (node == "0" || node == "gnd") {
            return fail(number, subject + " is joined to the global ground (node " +
                                    quotedSpiceText(node) + "), outside the subcircuit's ports");
        }
    }
    // Reached only when the checks above have passed, so a refused line leaves no partial element
    // behind.
    subcircuit.elements.push_back(std::move(element));
    return true;
}

} // namespace bypass
