// The power net as an ngspice deck: exactly the circuit the program computed
// (every capacitor branch with its count folded into its values, the
// regulator, the plane with its loss, spreading and mounting), driven by a
// 1 A AC current source into the load node, so that the load node's voltage
// is the impedance. Its control block writes the frequency and that voltage
// to a data file beside the deck; `ngspice -b deck.cir` runs it as written.
#pragma once

#include "engine/files/touchstone.h"
#include "engine/net/power_net.h"
#include "engine/sweep/frequency_plan.h"

#include <string>
#include <string_view>
#include <vector>

namespace bypass {

struct SpiceDeckBand {
    SweepRange range;          // .ac from 10^startExponent to 10^endExponent Hz
    int pointsPerDecade = 200; // .ac dec
};

// The data file the deck's control block writes, beside the deck: the deck's
// name without its folder and its last extension, then ".z.txt"
// ("out/board.cir" gives "board.z.txt").
std::string spiceDataFileName(std::string_view deckPath);

// Refuses, without touching anything, a deck name whose data file name
// ngspice's command line cannot hold (a quote, "$", "\", "`" or ";"). Returns
// an empty text or "Cannot create SPICE deck "<name>": <reason>".
std::string checkSpiceDeckName(const std::string& deckPath);

// The whole deck for the circuit, values 1 .. circuit.valueCount of its bank.
// headerTexts become comment lines after the title (one per text line).
// Writes into the sink and returns an empty text, or why the circuit cannot
// be written (values that are not finite, a regulator of 0 ohm and 0 H, a
// bank without values); the sink is not called then.
std::string writeSpiceDeck(const NetCircuit& circuit, const SpiceDeckBand& band,
                           std::string_view deckPath, const std::vector<std::string>& headerTexts,
                           const TextSink& sink);

// The load node's name in the deck; its voltage is Z.
inline constexpr std::string_view spiceLoadNode = "load";

} // namespace bypass
