#include "engine/files/spice_model.h"

#include "engine/files/file_problem.h"
#include "engine/files/regular_file.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

namespace bypass {

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && lowerCase(text.substr(text.size() - end.size())) == end;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

// The line without its comment: from ";", or from "$" after a blank.
std::string_view withoutComment(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ';' || (text[i] == '$' && (i == 0 || isBlank(text[i - 1])))) {
            return text.substr(0, i);
        }
    }
    return text;
}

// Blank-separated tokens, with "name = value" joined into "name=value".
std::vector<std::string> tokensOf(std::string_view text) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
        size_t start = i;
        while (i < text.size() && !isBlank(text[i])) {
            ++i;
        }
        if (i > start) {
            tokens.emplace_back(text.substr(start, i - start));
        }
    }
    std::vector<std::string> joined;
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k] == "=" && !joined.empty() && k + 1 < tokens.size()) {
            joined.back() += "=" + tokens[++k];
        } else if (!joined.empty() && joined.back().back() == '=') {
            joined.back() += tokens[k];
        } else if (tokens[k].front() == '=' && !joined.empty()) {
            joined.back() += tokens[k];
        } else {
            joined.push_back(tokens[k]);
        }
    }
    return joined;
}

std::string quoted(std::string_view text) {
    return "\"" + printableName(text) + "\"";
}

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

const SpiceSubcircuit* SpiceModel::find(std::string_view name) const {
    const std::string key = lowerCase(name);
    for (const SpiceSubcircuit& subcircuit : subcircuits) {
        if (subcircuit.key == key) {
            return &subcircuit;
        }
    }
    return nullptr;
}

bool isSpiceModelName(std::string_view path) {
    for (std::string_view end : {".lib", ".mod", ".sub", ".cir", ".sp"}) {
        if (endsWith(path, end)) {
            return true;
        }
    }
    return false;
}

std::optional<double> parseSpiceNumber(std::string_view token) {
    size_t i = 0;
    std::string number;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        number += token[i++];
    }
    size_t digits = 0;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) {
        number += token[i++];
        ++digits;
    }
    if (i < token.size() && token[i] == '.') {
        number += token[i++];
        while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) {
            number += token[i++];
            ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        size_t k = i + 1;
        std::string exponent = "e";
        if (k < token.size() && (token[k] == '+' || token[k] == '-')) {
            exponent += token[k++];
        }
        size_t exponentDigits = 0;
        while (k < token.size() && std::isdigit(static_cast<unsigned char>(token[k]))) {
            exponent += token[k++];
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return std::nullopt; // "1e" or "1ex": no exponent, and E is no scale
        }
        number += exponent;
        i = k;
    }
    const std::string rest = lowerCase(token.substr(i));
    double scale = 1;
    std::string_view unit = rest;
    struct Scale {
        std::string_view prefix;
        double factor;
    };
    static const Scale scales[] = {{"meg", 1e6}, {"f", 1e-15}, {"p", 1e-12},
                                   {"n", 1e-9},  {"u", 1e-6},  {"m", 1e-3},
                                   {"k", 1e3},   {"g", 1e9},   {"t", 1e12}};
    for (const Scale& s : scales) {
        if (unit.substr(0, s.prefix.size()) == s.prefix) {
            scale = s.factor;
            unit.remove_prefix(s.prefix.size());
            break;
        }
    }
    // After the scale only a unit may follow, as SPICE reads "10uF" or "2nH".
    if (!unit.empty() && unit != "f" && unit != "h" && unit != "ohm" && unit != "ohms") {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const double mantissa = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !std::isfinite(mantissa)) {
        return std::nullopt;
    }
    const double value = mantissa * scale;
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool SpiceModelParser::fail(int number, std::string reason) {
    errorLine_ = number;
    reason_ = std::move(reason);
    return false;
}

bool SpiceModelParser::line(std::string_view text) {
    if (!reason_.empty()) {
        return false;
    }
    ++lineNumber_;
    if (ended_) {
        return true;
    }
    size_t first = 0;
    while (first < text.size() && isBlank(text[first])) {
        ++first;
    }
    if (first == text.size() || text[first] == '*') {
        return true; // blank and comment lines do not end a continued line
    }
    if (text[first] == '+') {
        if (pendingLine_ == 0) {
            return fail(lineNumber_, "a continuation line (\"+\") continues no line");
        }
        pending_ += ' ';
        pending_ += withoutComment(text.substr(first + 1));
        if (pending_.size() > spiceModelMaxLineLength) {
            return fail(pendingLine_, "the line is longer than 1 MiB with its continuations");
        }
        return true;
    }
    if (pendingLine_ != 0 && !logicalLine(pending_, pendingLine_)) {
        return false;
    }
    pending_ = std::string(withoutComment(text.substr(first)));
    pendingLine_ = lineNumber_;
    return true;
}

bool SpiceModelParser::logicalLine(std::string_view text, int number) {
    const std::vector<std::string> tokens = tokensOf(text);
    if (tokens.empty() || ended_) {
        return true;
    }
    return inSubcircuit_ ? subcircuitLine(tokens, number) : topLevelLine(tokens, number);
}

bool SpiceModelParser::topLevelLine(const std::vector<std::string>& tokens, int number) {
    const std::string command = lowerCase(tokens[0]);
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
        subcircuit.key = lowerCase(tokens[1]);
        subcircuit.line = number;
        if (model_.find(subcircuit.key) != nullptr) {
            return fail(number, "a second subcircuit named " + quoted(tokens[1]) +
                                    " (the first is at line " +
                                    std::to_string(model_.find(subcircuit.key)->line) + ")");
        }
        std::set<std::string> seen;
        for (size_t k = 2; k < tokens.size(); ++k) {
            const std::string port = lowerCase(tokens[k]);
            if (port == "params:" || port.find('=') != std::string::npos) {
                return fail(number, "the subcircuit " + quoted(tokens[1]) + " takes parameters (" +
                                        quoted(tokens[k]) +
                                        "): only fixed R, L and C values are read");
            }
            if (port == "0") {
                return fail(number, "node 0 is the global ground and cannot be a port");
            }
            if (!seen.insert(port).second) {
                return fail(number, "the port " + quoted(tokens[k]) + " is named twice");
            }
            subcircuit.ports.push_back(port);
        }
        model_.subcircuits.push_back(std::move(subcircuit));
        inSubcircuit_ = true;
    }
    // Anything else outside a subcircuit (a title, a test bench) is not the model.
    return true;
}

bool SpiceModelParser::subcircuitLine(const std::vector<std::string>& tokens, int number) {
    SpiceSubcircuit& subcircuit = model_.subcircuits.back();
    const std::string& name = tokens[0];
    if (name.front() == '.') {
        const std::string command = lowerCase(name);
        if (command == ".ends") {
            if (tokens.size() > 1 && lowerCase(tokens[1]) != subcircuit.key) {
                return fail(number, ".ENDS " + quoted(tokens[1]) + " closes the subcircuit " +
                                        quoted(subcircuit.name));
            }
            inSubcircuit_ = false;
            return true;
        }
        if (command == ".subckt") {
            return fail(number, "a subcircuit defined inside the subcircuit " +
                                    quoted(subcircuit.name) + " (line " +
                                    std::to_string(subcircuit.line) + ") is not read");
        }
        if (command == ".end") {
            return fail(number, ".END inside the subcircuit " + quoted(subcircuit.name) +
                                    ": its .ENDS is missing");
        }
        return fail(number, quoted(name) + " inside the subcircuit " + quoted(subcircuit.name) +
                                " is not read: only R, L and C elements and subcircuit calls");
    }
    SpiceElement element;
    element.kind = static_cast<char>(std::toupper(static_cast<unsigned char>(name.front())));
    element.name = name;
    element.line = number;
    for (const SpiceElement& other : subcircuit.elements) {
        if (lowerCase(other.name) == lowerCase(name)) {
            return fail(number, "a second element named " + quoted(name) +
                                    " (the first is at line " + std::to_string(other.line) + ")");
        }
    }
    const std::string subject = "the element " + quoted(name);
    if (element.kind == 'X') {
        if (tokens.size() < 2) {
            return fail(number, subject + " names no subcircuit");
        }
        for (size_t k = 1; k < tokens.size(); ++k) {
            if (tokens[k].find('=') != std::string::npos || lowerCase(tokens[k]) == "params:") {
                return fail(number, subject + " passes parameters (" + quoted(tokens[k]) +
                                        "): only fixed R, L and C values are read");
            }
        }
        element.callee = lowerCase(tokens.back());
        for (size_t k = 1; k + 1 < tokens.size(); ++k) {
            element.nodes.push_back(lowerCase(tokens[k]));
        }
    } else if (element.kind == 'R' || element.kind == 'L' || element.kind == 'C') {
        if (tokens.size() < 4) {
            return fail(number, subject + " needs two nodes and a value");
        }
        std::string valueText = tokens[3];
        const std::string prefix =
            std::string(1, static_cast<char>(std::tolower(element.kind))) + "=";
        if (lowerCase(valueText).rfind(prefix, 0) == 0) {
            valueText = valueText.substr(2);
        }
        if (tokens.size() > 4) {
            return fail(number, subject + " has " + quoted(tokens[4]) +
                                    " after its value: only a plain value is read");
        }
        const std::optional<double> value = parseSpiceNumber(valueText);
        if (!value) {
            return fail(number, subject + "'s value " + quoted(valueText) + " is not a number");
        }
        if (*value <= 0) {
            return fail(number, subject + "'s value " + quoted(valueText) +
                                    (*value == 0 ? " is zero" : " is negative"));
        }
        element.value = *value;
        element.nodes = {lowerCase(tokens[1]), lowerCase(tokens[2])};
        if (element.nodes[0] == element.nodes[1]) {
            return fail(number, subject + "'s two ends are one node, " + quoted(tokens[1]));
        }
    } else {
        return fail(number, subject + " is " + kindName(element.kind) +
                                ": a capacitor's model is read only from R, L and C elements "
                                "and subcircuit calls");
    }
    for (const std::string& node : element.nodes) {
        if (node == "0" || node == "gnd") {
            return fail(number, subject + " is joined to the global ground (node " + quoted(node) +
                                    "), outside the subcircuit's ports");
        }
    }
    subcircuit.elements.push_back(std::move(element));
    return true;
}

SpiceModelRead SpiceModelParser::finish(std::string_view name) {
    SpiceModelRead read;
    auto refuse = [&](int number, std::string reason) {
        return spiceModelRefusal(name, number, std::move(reason));
    };
    if (!reason_.empty()) {
        return refuse(errorLine_, reason_);
    }
    if (pendingLine_ != 0 && !logicalLine(pending_, pendingLine_)) {
        return refuse(errorLine_, reason_);
    }
    pendingLine_ = 0;
    if (inSubcircuit_) {
        const SpiceSubcircuit& open = model_.subcircuits.back();
        return refuse(open.line, "the subcircuit " + quoted(open.name) + " has no .ENDS");
    }
    if (model_.subcircuits.empty()) {
        return refuse(std::max(lineNumber_, 1), "the file holds no subcircuit (.SUBCKT)");
    }
    for (const SpiceSubcircuit& subcircuit : model_.subcircuits) {
        for (const SpiceElement& element : subcircuit.elements) {
            if (element.kind != 'X') {
                continue;
            }
            const SpiceSubcircuit* callee = model_.find(element.callee);
            if (callee == nullptr) {
                return refuse(element.line, "the element " + quoted(element.name) +
                                                " calls the subcircuit " + quoted(element.callee) +
                                                ", which the file does not hold");
            }
            if (callee->ports.size() != element.nodes.size()) {
                return refuse(element.line, "the element " + quoted(element.name) + " joins " +
                                                std::to_string(element.nodes.size()) +
                                                " nodes to the subcircuit " + quoted(callee->name) +
                                                ", which has " +
                                                std::to_string(callee->ports.size()) + " ports");
            }
        }
    }
    // A subcircuit that calls itself, at once or through others, has no end.
    std::map<std::string, int> state; // 1 being expanded, 2 done
    struct Finder {
        const SpiceModel& model;
        std::map<std::string, int>& state;
        const SpiceElement* loop = nullptr;
        const SpiceElement* tooDeep = nullptr;
        void visit(const SpiceSubcircuit& subcircuit, int depth) {
            state[subcircuit.key] = 1;
            for (const SpiceElement& element : subcircuit.elements) {
                if (loop != nullptr || tooDeep != nullptr || element.kind != 'X') {
                    continue;
                }
                const int seen = state[element.callee];
                if (seen == 1) {
                    loop = &element;
                } else if (depth >= spiceModelMaxNesting) {
                    tooDeep = &element;
                } else if (seen == 0) {
                    visit(*model.find(element.callee), depth + 1);
                }
            }
            state[subcircuit.key] = 2;
        }
    } finder{model_, state};
    for (const SpiceSubcircuit& subcircuit : model_.subcircuits) {
        if (state[subcircuit.key] == 0) {
            finder.visit(subcircuit, 1);
        }
        if (finder.tooDeep != nullptr) {
            return refuse(finder.tooDeep->line, "the element " + quoted(finder.tooDeep->name) +
                                                    " calls subcircuits nested more than " +
                                                    std::to_string(spiceModelMaxNesting) + " deep");
        }
        if (finder.loop != nullptr) {
            return refuse(finder.loop->line,
                          "the element " + quoted(finder.loop->name) + " calls the subcircuit " +
                              quoted(finder.loop->callee) + ", which calls itself through it");
        }
    }
    model_.lineCount = lineNumber_;
    read.model = std::move(model_);
    model_ = {};
    return read;
}

namespace {

// Hands every line to the parser until the first error, then the end.
SpiceModelRead parseLines(LineReader& lines, std::string_view name, std::uintmax_t byteLimit) {
    SpiceModelParser parser;
    std::string_view line;
    bool ok = true;
    while (ok && lines.nextLine(line)) {
        if (lines.bytesRead() > byteLimit) {
            // The file grew past the limit while it was read.
            return spiceModelRefusal(name, 0, "it is larger than 64 MiB, more than a model holds");
        }
        ok = parser.line(line);
    }
    if (ok && lines.stopped()) {
        if (lines.tooLong().empty()) {
            return spiceModelRefusal(name, 0, "cannot read it: " + lines.readFailure()->reason());
        }
        return spiceModelRefusal(name, lines.problemLine(), lines.tooLong());
    }
    return parser.finish(name);
}

} // namespace

SpiceModelRead spiceModelRefusal(std::string_view name, std::int64_t line, std::string reason) {
    SpiceModelRead read;
    read.errorLine = static_cast<int>(line);
    read.reason = std::move(reason);
    read.error =
        FileProblem{"Error in SPICE model file", std::string(name), line, read.reason}.message();
    return read;
}

SpiceModelRead readSpiceModelText(std::string_view text, std::string_view name) {
    LineReader lines(text, spiceModelMaxLineLength);
    return parseLines(lines, name, std::numeric_limits<std::uintmax_t>::max());
}

SpiceModelRead readSpiceModelFile(const std::string& path) {
    RegularFile file;
    if (std::optional<ReadFailure> failure = file.open(path)) {
        return spiceModelRefusal(path, 0,
                                 failure->notRegular() ? std::string("it is not a regular file")
                                                       : "cannot open it: " + failure->reason());
    }
    if (file.size() > spiceModelMaxBytes) {
        return spiceModelRefusal(path, 0, "it is larger than 64 MiB, more than a model holds");
    }
    LineReader lines(std::move(file), spiceModelMaxLineLength);
    return parseLines(lines, path, spiceModelMaxBytes);
}

} // namespace bypass
