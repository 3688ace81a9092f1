// A subcircuit laid out flat, with the checks that make its impedance between
// its ports defined by its elements alone.
#include "engine/files/spice_model.h"
#include "engine/files/spice_words.h"

#include <map>
#include <set>

namespace bypass {

namespace {

// The working state of one layout. It appends to the circuit it refers to, which must outlive it.
// tooLarge doubles as the signal to stop: a call nested too deeply sets it too, so the levels
// above give up as they are returned to.
struct Layout {
    const SpiceModel& model;
    FlatCircuit& circuit;
    bool tooLarge = false;
    int tooDeepLine = 0; // a call nested deeper than spiceModelMaxNesting

    // Expands `subcircuit` with its ports joined to the flat nodes `ports`.
    void expand(const SpiceSubcircuit& subcircuit, const std::vector<int>& ports,
                const std::string& path, int depth) {
        // One map for each call, so that an inner node "n1" of a part called twice becomes two
        // flat nodes. Only the ports are shared with the caller, and two ports may stand for the
        // same flat node.
        std::map<std::string, int> nodes;
        for (size_t k = 0; k < subcircuit.ports.size(); ++k) {
            // Needs at least as many flat nodes as the subcircuit has ports; the first call passes
            // two after checking for two, and nested calls depend on the parser's check of the
            // port counts.
            nodes[subcircuit.ports[k]] = ports[k];
        }
        auto node = [&](const std::string& name) {
            // Offers the next free number and counts it only if the name was new. A known name, a
            // port included, keeps the number it has.
            auto [where, added] = nodes.try_emplace(name, circuit.nodeCount);
            if (added) {
                ++circuit.nodeCount;
            }
            return where->second;
        };
        for (const SpiceElement& element : subcircuit.elements) {
            // Tested before each element because a nested expand may have set it.
            if (tooLarge) {
                return;
            }
            if (element.kind == 'X') {
                // The top subcircuit is at depth 1, so level 100 is still expanded and a call made
                // from it is refused. This also ends a chain of calls that leads back to itself.
                if (depth >= spiceModelMaxNesting) {
                    tooDeepLine = element.line;
                    tooLarge = true;
                    return;
                }
                std::vector<int> joined;
                for (const std::string& name : element.nodes) {
                    joined.push_back(node(name));
                }
                // find is dereferenced without a test, so the model must be one whose calls all
                // name a subcircuit it holds. The path grows by one name per level: "x1." and then
                // "x1.x2.", put before the element's own name.
                expand(*model.find(element.callee), joined, path + element.name + ".", depth + 1);
                continue;
            }
            FlatElement flat;
            flat.kind = element.kind;
            flat.value = element.value;
            flat.from = node(element.nodes[0]);
            flat.to = node(element.nodes[1]);
            flat.line = element.line;
            flat.name = path + element.name;
            circuit.elements.push_back(flat);
            // A coarse stop at 4 x 300 = 1200 nodes and elements, to halt a layout while it grows:
            // parts that call two others each double at every level. The exact limit of 300 is
            // applied in flattenSubcircuit when the layout is finished.
            if (static_cast<size_t>(circuit.nodeCount) + circuit.elements.size() >
                static_cast<size_t>(spiceModelMaxUnknowns) * 4) {
                tooLarge = true;
            }
        }
    }
};

} // namespace

std::vector<const SpiceSubcircuit*> topSubcircuits(const SpiceModel& model) {
    std::set<std::string> called;
    for (const SpiceSubcircuit& subcircuit : model.subcircuits) {
        for (const SpiceElement& element : subcircuit.elements) {
            // A call to itself does not count, so a subcircuit called by no other one stays in the
            // list.
            if (element.kind == 'X' && element.callee != subcircuit.key) {
                called.insert(element.callee);
            }
        }
    }
    std::vector<const SpiceSubcircuit*> top;
    for (const SpiceSubcircuit& subcircuit : model.subcircuits) {
        if (called.count(subcircuit.key) == 0) {
            // The pointers lead into the model, which must outlive the list and not be added to
            // meanwhile.
            top.push_back(&subcircuit);
        }
    }
    return top;
}

FlatCircuit flattenSubcircuit(const SpiceModel& model, std::string_view name,
                              std::string_view fileName) {
    FlatCircuit circuit;
    // Answers with a fresh circuit that holds only the error, so nothing of a partial layout
    // reaches the caller.
    auto refuse = [&](int line, std::string reason) {
        const SpiceModelRead problem = spiceModelRefusal(fileName, line, std::move(reason));
        FlatCircuit refused;
        refused.errorLine = problem.errorLine;
        refused.reason = problem.reason;
        refused.error = problem.error;
        return refused;
    };
    const SpiceSubcircuit* top = model.find(name);
    if (top == nullptr) {
        // A missing name belongs to no line, so the last one is given. It is at least 1, because 0
        // would mean that the refusal has no line at all.
        return refuse(std::max(model.lineCount, 1),
                      "the file holds no subcircuit named " + quotedSpiceText(name));
    }
    const std::string subject = "the subcircuit " + quotedSpiceText(top->name);
    if (top->ports.size() != 2) {
        const size_t ports = top->ports.size();
        return refuse(top->line, subject + " has " + std::to_string(ports) +
                                     (ports == 1 ? " port" : " ports") +
                                     "; a capacitor's model has two");
    }
    // Numbers 0 and 1 are set aside for the two ports before the layout starts; inner nodes are
    // numbered from 2.
    circuit.nodeCount = 2;
    Layout layout{model, circuit};
    layout.expand(*top, {0, 1}, "", 1);
    // Must be tested before tooLarge, which is set in this case as well and would give the wrong
    // reason.
    if (layout.tooDeepLine != 0) {
        return refuse(layout.tooDeepLine, subject + " calls subcircuits nested more than " +
                                              std::to_string(spiceModelMaxNesting) + " deep");
    }
    if (layout.tooLarge) {
        return refuse(top->line, subject + " holds more than " +
                                     std::to_string(spiceModelMaxUnknowns) +
                                     " nodes and elements laid out");
    }
    // One node serves as the reference, hence the - 1. An R, L and C in series have 4 nodes and 3
    // elements, which makes 3 + 3 = 6 unknowns.
    const int unknowns = circuit.nodeCount - 1 + static_cast<int>(circuit.elements.size());
    std::vector<std::vector<size_t>> onNode(static_cast<size_t>(circuit.nodeCount));
    for (size_t k = 0; k < circuit.elements.size(); ++k) {
        const FlatElement& element = circuit.elements[k];
        // Possible although the parser refuses such an element: a call like "X1 a a PART" joins
        // both ports of PART to one node. Refusing it here also means that each element is listed
        // once on each of two different nodes below.
        if (element.from == element.to) {
            return refuse(element.line, "the element " + quotedSpiceText(element.name) + " in " +
                                            subject + " has its two ends on one node");
        }
        onNode[static_cast<size_t>(element.from)].push_back(k);
        onNode[static_cast<size_t>(element.to)].push_back(k);
    }
    if (unknowns > spiceModelMaxUnknowns) {
        return refuse(top->line, subject + " holds more than " +
                                     std::to_string(spiceModelMaxUnknowns) +
                                     " nodes and elements laid out");
    }
    for (int port = 0; port < 2; ++port) {
        if (onNode[static_cast<size_t>(port)].empty()) {
            return refuse(top->line, subject + "'s port " +
                                         quotedSpiceText(top->ports[static_cast<size_t>(port)]) +
                                         " has no element on it");
        }
    }
    // Starts at 2 because a port may well have a single element; the outside circuit continues
    // there. An inner node with one element is a dead end that carries no current.
    for (size_t node = 2; node < onNode.size(); ++node) {
        if (onNode[node].size() == 1) {
            const FlatElement& element = circuit.elements[onNode[node].front()];
            return refuse(element.line, "the element " + quotedSpiceText(element.name) + " in " +
                                            subject +
                                            " ends on a node with no other element on it");
        }
    }
    // Every element must be reached from the first port, and so must the second.
    std::vector<bool> reached(static_cast<size_t>(circuit.nodeCount), false);
    // Walks the circuit from port 0. Taking nodes from the back makes it go deep first, but the
    // order does not change which nodes are reached. Each node enters the queue once, as it is
    // marked when it is put in.
    std::vector<int> queue = {0};
    reached[0] = true;
    while (!queue.empty()) {
        const int node = queue.back();
        queue.pop_back();
        for (size_t k : onNode[static_cast<size_t>(node)]) {
            const FlatElement& element = circuit.elements[k];
            const int other = element.from == node ? element.to : element.from;
            if (!reached[static_cast<size_t>(other)]) {
                reached[static_cast<size_t>(other)] = true;
                queue.push_back(other);
            }
        }
    }
    // Comes before the check of the elements: with the ports apart, those on the second port would
    // be unreached too, and the message would blame one of them.
    if (!reached[1]) {
        return refuse(top->line, subject + "'s ports " + quotedSpiceText(top->ports[0]) + " and " +
                                     quotedSpiceText(top->ports[1]) +
                                     " are not joined by its elements");
    }
    for (const FlatElement& element : circuit.elements) {
        // Testing one end is enough, since the walk reaches both ends of an element or neither.
        if (!reached[static_cast<size_t>(element.from)]) {
            return refuse(element.line, "the element " + quotedSpiceText(element.name) + " in " +
                                            subject + " is not joined to its ports");
        }
    }
    return circuit;
}

} // namespace bypass
