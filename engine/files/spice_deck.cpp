/*
 * Builds the text of an ngspice deck in memory and hands it to the sink in one piece, so a refused
 * circuit leaves no half-written deck. Control runs down writeSpiceDeck in the order of the deck
 * itself: source, spreading, regulator, plane, one branch per bank entry, then the analysis and
 * control block. A DeckText is passed to each helper and carries both the text and the first
 * non-finite value met, which is looked at once the circuit is complete. The data file's name
 * comes from one function, used by the name check, the deck's comment and its wrdata command, so
 * the three agree.
 */
#include "engine/files/spice_deck.h"

#include "engine/files/file_problem.h"
#include "engine/numbers/number_text.h"
#include "engine/sweep/sweep_frequency.h"

#include <cmath>

namespace bypass {

namespace {

// Comment text on one line, in ASCII: line breaks and tabs become blanks,
// other control characters are left out and each character beyond ASCII is "?".
std::string commentText(std::string_view text) {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A line break must not survive, or the rest of the text would start a deck line of its
        // own and be read as an element. CR LF gives two blanks.
        if (c == '\n' || c == '\r' || c == '\t') {
            line += ' ';
        } else if (c < 32 || c == 127) {
            continue;
        } else if (c >= 0x80) {
            // One "?" per UTF-8 character: count only its leading byte.
            if ((c & 0xC0) != 0x80) {
                line += '?';
            }
        } else {
            line += static_cast<char>(c);
        }
    }
    return line;
}

std::string value(double number) {
    return shortestNumberText(number);
}

// The deck under construction. After a bad value the building goes on and only that element is
// missing, so text may be used only while problem is empty.
class DeckText {
  public:
    std::string text;
    std::string problem;

    void line(std::string_view content) {
        text += content;
        text += '\n';
    }
    // Free text goes through commentText here, which keeps a note or header text inside its own
    // comment line.
    void comment(std::string_view content) { line("* " + commentText(content)); }
    // An element "name a b value", refused when the value is not finite.
    void element(const std::string& name, const std::string& a, const std::string& b, double number,
                 std::string_view what) {
        if (!std::isfinite(number)) {
            // The first problem is kept, so the message names the element nearest the top of the
            // deck.
            if (problem.empty()) {
                problem = std::string(what) + " is not a finite number";
            }
            return;
        }
        line(name + " " + a + " " + b + " " + value(number));
    }
};

// A resistance and an inductance in series from `from` to `to`, either left
// out where it is 0 (both 0: a short, the caller's to avoid).
void seriesRl(DeckText& deck, const std::string& tag, const std::string& from,
              const std::string& to, double ohms, double henries, std::string_view what) {
    // The node between R and L, used only when both are written; a single element runs straight
    // from end to end, which leaves no node hanging.
    const std::string middle = tag + "_rl";
    if (ohms != 0 && henries != 0) {
        deck.element("R_" + tag, from, middle, ohms, what);
        deck.element("L_" + tag, middle, to, henries, what);
    } else if (ohms != 0) {
        deck.element("R_" + tag, from, to, ohms, what);
    } else {
        deck.element("L_" + tag, from, to, henries, what);
    }
}

// Writes one bank entry as a series chain from node to ground: ESR, ESL, mounting, then C. The
// entry is counted from 1 and must be a valid slot of the bank's arrays; it may lie beyond
// circuit.entries, in which case the mounting is taken as 0 and the whole inductance shows as ESL.
void writeEntry(DeckText& deck, const NetCircuit& circuit, int entry, const std::string& node) {
    const auto slot = static_cast<size_t>(entry);
    const CapacitorBank& bank = circuit.effectiveBank;
    const double n = bank.count[slot];
    // The bank's L holds ESL and mounting together; the deck shows them apart.
    const bool known = slot < circuit.entries.size();
    const double mounting = known ? circuit.entries[slot].mountingInductanceHenries : 0.0;
    // The part's own ESL where the entry holds the one the bank's L was made
    // from; otherwise what is left of the bank's L without the mounting.
    const double given = known ? circuit.entries[slot].eslHenries : 0.0;
    // The exact comparison is intended: it asks whether the entry's own ESL reproduces the bank's
    // value bit for bit, and then prints that ESL without the rounding a subtraction could leave.
    // With a mounting of 1 nH and a bank L of 1.5 nH, a given ESL of 0.5 nH is printed as it
    // stands; a given 0.7 nH does not match, so the 0.5 nH that remains is used.
    const double esl =
        (mounting == 0 ? given == bank.inductance[slot] : given + mounting == bank.inductance[slot])
            ? given
            : bank.inductance[slot] - mounting;
    const double c = bank.capacitance[slot];
    const double r = bank.resistance[slot];
    const std::string tag = "e" + std::to_string(entry);
    std::string notes = commentText(bank.notes[slot]);
    // A note of blanks only ends up empty: the first erase gets npos and removes everything, and
    // the second then starts at npos + 1, which is 0.
    notes.erase(0, notes.find_first_not_of(' '));
    notes.erase(notes.find_last_not_of(' ') + 1);
    std::string heading = "entry " + std::to_string(entry) + ": " +
                          (notes.empty() ? "" : notes + ": ") + value(n) + " x (C " + value(c) +
                          " F, ESL " + value(esl) + " H, ESR " + value(r) + " ohm";
    if (mounting != 0) {
        heading += ", mounting " + value(mounting) + " H";
    }
    heading += ")";
    deck.comment(heading);
    // Must come before the divisions by n below. A count that is NaN passes this test and is
    // refused by the elements written with it.
    if (n == 0) {
        deck.comment("  no capacitors of this entry: not in the circuit");
        return;
    }
    if (c == 0) {
        deck.comment("  C of 0 F: an open branch, not in the circuit");
        return;
    }
    // Counts may be fractional, so n parallel branches are one with scaled values.
    deck.comment("  as one branch: R / n, ESL / n, mounting / n, C x n");
    std::string at = node;
    int part = 0;
    // Names the chain's inner nodes in the order they are used, e3_1, e3_2 and so on for entry 3.
    // It is called only for a part that is written, so a part of value 0 is skipped and the next
    // one joins directly to the node before it.
    auto next = [&]() { return tag + "_" + std::to_string(++part); };
    if (r != 0) {
        const std::string to = next();
        deck.element("R_" + tag, at, to, r / n, "an ESR");
        at = to;
    }
    if (esl != 0) {
        const std::string to = next();
        deck.element("L_" + tag, at, to, esl / n, "an ESL");
        at = to;
    }
    if (mounting != 0) {
        const std::string to = next();
        deck.element("L_mount_" + tag, at, to, mounting / n, "a mounting inductance");
        at = to;
    }
    // Closes the chain to ground. C is not 0 here, so each entry that gets this far has its
    // capacitor, even when the other parts are all 0. Four parts of 10 uF become one of 40 uF.
    deck.element("C_" + tag, at, "0", c * n, "a capacitance");
}

} // namespace

std::string spiceDataFileName(std::string_view deckPath) {
    const size_t slash = deckPath.rfind('/');
    std::string_view base = slash == std::string_view::npos ? deckPath : deckPath.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // A dot in first place is part of the name, not the start of an extension: ".cir" gives
    // ".cir.z.txt". Since the folder is cut off first, "a.b/deck" gives "deck.z.txt".
    if (dot != std::string_view::npos && dot > 0) {
        base = base.substr(0, dot);
    }
    return std::string(base) + ".z.txt";
}

// Looks at the data file's name alone, without the folder, because that is what the wrdata command
// holds; a quote in a folder's name is accepted.
std::string checkSpiceDeckName(const std::string& deckPath) {
    const std::string data = spiceDataFileName(deckPath);
    for (char c : data) {
        if (c == '\'' || c == '"' || c == '$' || c == '\\' || c == '`' || c == ';') {
            return "Cannot create SPICE deck \"" + printableName(deckPath) +
                   "\": its data file name \"" + printableName(data) + "\" holds \"" +
                   std::string(1, c) + "\", which ngspice's wrdata command cannot take";
        }
    }
    return {};
}

std::string writeSpiceDeck(const NetCircuit& circuit, const SpiceDeckBand& band,
                           std::string_view deckPath, const std::vector<std::string>& headerTexts,
                           const TextSink& sink) {
    const int last = lastBankSlot(circuit.valueCount);
    if (last < 1) {
        return "The bank has no capacitor values";
    }
    if (band.pointsPerDecade < 1 || band.range.endExponent <= band.range.startExponent) {
        return "The frequency band is empty";
    }
    // With both values 0 seriesRl would write an inductor of 0 H, a short to ground.
    if (circuit.vrm && circuit.vrm->resistanceOhms == 0 && circuit.vrm->inductanceHenries == 0) {
        return "The regulator has neither resistance nor inductance: a short circuit has no "
               "impedance to compute";
    }
    DeckText deck;
    const std::string load(spiceLoadNode);
    deck.line("* bypasscalc power net: the impedance the load sees");
    for (const std::string& text : headerTexts) {
        size_t start = 0;
        // The test is <= so that an empty text still gives one empty comment line, and a text
        // ending in a line break gives a last empty one. "a\nb" is cut at 1, then goes on from 2
        // to the end.
        while (start <= text.size()) {
            const size_t end = text.find('\n', start);
            deck.comment(text.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    deck.comment("Z = V(" + load + ") for the 1 A AC current source I_load into node " + load +
                 "; ngspice -b writes frequency, Re Z and Im Z to " + spiceDataFileName(deckPath) +
                 " beside this deck");
    deck.line("");
    // A bank alone has no DC path, and the AC analysis needs no operating point.
    deck.line(".options noopac");
    deck.line("I_load 0 " + load + " AC 1");

    // The node that the regulator, the plane and the capacitors join. It is the load node itself
    // unless a spreading impedance stands between; spreading of 0 ohm and 0 H is treated as none,
    // since it would short two differently named nodes.
    std::string bank = load;
    if (circuit.spreading &&
        (circuit.spreading->resistanceOhms != 0 || circuit.spreading->inductanceHenries != 0)) {
        bank = "bank";
        deck.line("");
        deck.comment("spreading: R " + value(circuit.spreading->resistanceOhms) + " ohm, L " +
                     value(circuit.spreading->inductanceHenries) + " H from the load to the bank");
        seriesRl(deck, "spread", load, bank, circuit.spreading->resistanceOhms,
                 circuit.spreading->inductanceHenries, "the spreading");
    }
    if (circuit.vrm) {
        deck.line("");
        deck.comment("regulator (VRM): R " + value(circuit.vrm->resistanceOhms) + " ohm, L " +
                     value(circuit.vrm->inductanceHenries) + " H to ground");
        seriesRl(deck, "vrm", bank, "0", circuit.vrm->resistanceOhms,
                 circuit.vrm->inductanceHenries, "the regulator");
    }
    if (circuit.plane) {
        const double c = circuit.plane->capacitanceFarads;
        const double loss = circuit.plane->lossTangent;
        deck.line("");
        deck.comment("plane pair: C " + value(c) + " F, loss tangent " + value(loss));
        deck.element("C_plane", bank, "0", c, "the plane's capacitance");
        // A loss of 0 needs no source. For 1 nF, a loss tangent of 0.02 and 1 MHz the source draws
        // 2 pi x 1e6 x 1e-9 x 0.02, about 126 uA per volt.
        if (loss != 0 && std::isfinite(loss)) {
            deck.comment("  its loss: the conductance w C tan(delta), rising with frequency");
            deck.line("B_plane " + bank + " 0 I = V(" + bank + ") * 2 * pi * hertz * " + value(c) +
                      " * " + value(loss));
            if (!circuit.vrm) {
                // The B source makes ngspice find an operating point all the
                // same; this resistor gives it a DC path and is 1e300 ohm in
                // the AC analysis, nothing beside the others.
                deck.comment("  a DC path for the operating point only (1e300 ohm in AC)");
                deck.line("R_dc " + bank + " 0 1 ac=1e300");
            }
        } else if (!std::isfinite(loss)) {
            deck.problem = "the plane's loss tangent is not a finite number";
        }
    }
    deck.line("");
    deck.comment("the capacitor bank, from node " + bank + " to ground");
    for (int entry = 1; entry <= last; ++entry) {
        writeEntry(deck, circuit, entry, bank);
    }
    // Checked after the last element and before the sink is called, so a problem found anywhere
    // above stops the output.
    if (!deck.problem.empty()) {
        return "The circuit cannot be written: " + deck.problem;
    }
    deck.line("");
    // The band's ends are powers of ten, so exponents 3 and 6 sweep 1 kHz to 1 MHz, three whole
    // decades.
    deck.line(".ac dec " + std::to_string(band.pointsPerDecade) + " " +
              value(exactPowerOfTen(band.range.startExponent)) + " " +
              value(exactPowerOfTen(band.range.endExponent)));
    deck.line(".control");
    // The settings come before wrdata because they shape its output: one frequency column, a
    // heading line with the names, and enough digits to carry a double without loss.
    deck.line("set wr_singlescale");
    deck.line("set wr_vecnames");
    deck.line("option numdgt=17");
    deck.line("run");
    // The single quotes let the name hold blanks. They fail if the name holds a quote itself;
    // checkSpiceDeckName refuses such names and is not called here, so it is the caller's to call
    // first.
    deck.line("wrdata $inputdir/'" + spiceDataFileName(deckPath) + "' v(" + load + ")");
    deck.line("quit");
    deck.line(".endc");
    deck.line(".end");
    sink(deck.text);
    return {};
}

} // namespace bypass
