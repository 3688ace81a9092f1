// The net file: the power net around the capacitor bank, in TOML. Every table
// and key is optional; numbers are SI, with the unit in the key's name
// (inductance_h, capacitance_f, resistance_ohm, ...). A number may also be
// given as a string with its unit and an SI prefix, as "3.2 nH" or "1 mohm".
//
//   [vrm]        resistance_ohm, inductance_h or bandwidth_hz (L = R / (2 pi f))
//   [plane]      capacitance_f, or area_m2 + thickness_m + relative_permittivity
//                (C = e0 er A / h); loss_tangent; length_m + width_m (with er:
//                the first cavity resonance)
//   [spreading]  inductance_h, resistance_ohm
//   [mounting]   inductance_h (added to every capacitor's ESL)
//   [rail]       voltage_v (the DC bias at which bias curves are read)
//   [tolerance]  capacitance, esl, esr, mounting (fractions), distribution
//   [[part]]     entry, mounting_inductance_h, dc_bias, cost, tolerance
//
// Anything else (an unknown table or key, a value out of its range, a
// contradiction) is refused with the file, the line and the key.
#pragma once

#include "engine/net/power_net.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace bypass {

struct NetFileRead {
    PowerNet net; // net.fileName is the name read
    // Empty on success. Otherwise the whole message, naming the file, the
    // line and the key: Error in net file "board.toml", line 4: key
    // "vrm.bandwidth_hz": ...
    std::string error;
    int errorLine = 0;  // from 1; 0 when the problem is not one line's
    std::string key;    // the dotted key, as "plane.capacitance_f"; may be empty
    std::string reason; // the reason alone
};

// A net file may be at most this large: far more than any net needs, and a
// bound on the memory its reading takes.
inline constexpr size_t netFileMaxBytes = 1 << 20;

// Reads a regular file (anything else is refused before it is read), streamed
// into the TOML reader, and checks every value.
NetFileRead readNetFile(const std::string& path);

// The same reading from text held in memory; name stands for the file in
// messages.
NetFileRead readNetText(std::string_view text, std::string_view name);

// Whether every [[part]] entry of the net lies within entries 1 .. lastEntry
// of the bank. Returns an empty text, or the message naming the file, the
// part's line and its key "part.entry".
std::string checkNetEntries(const PowerNet& net, int lastEntry);

// The message for a problem of the net file `name` (escaped for display).
std::string netFileMessage(std::string_view name, int line, std::string_view key,
                           std::string_view reason);

} // namespace bypass
