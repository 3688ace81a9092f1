// A made-up 100 nF 0402-size ceramic capacitor, "measured" shunt-through in a
// 50 ohm fixture the way capacitor makers publish their parts, written as a
// Touchstone file. It is not measured data and comes from no maker: it is a
// series R-L-C with the mild departures real parts show, for trying out
// fitting list lines from makers' files.
#pragma once

#include <string>

namespace bypass {

// The made-up part: 100 nF falling 1.2 % a decade (dielectric dispersion),
// ESL 0.4 nH, ESR 15 mOhm rising with the square root of frequency (skin
// effect), dielectric loss tan(delta) 0.025, and 0.3 % of deterministic
// measurement ripple; 240 points from 100 kHz to 6 GHz, "# HZ S RI R 50".
std::string examplePartTouchstone();

} // namespace bypass
