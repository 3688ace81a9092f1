// The net's elements one at a time, each as if the rest of the net were
// absent, so that a graph can show who holds which band: the regulator at
// the low end, the capacitor bank in the middle, the plane at the top.
#pragma once

#include "engine/net/power_net.h"

#include <complex>
#include <string_view>
#include <vector>

namespace bypass {

enum class NetContributor { Vrm, Plane, Bank };

// How texts name it: "VRM alone", "plane alone", "bank alone".
std::string_view contributorCaption(NetContributor contributor);

// The contributors the circuit has, in this order: the VRM and the plane
// when the net has them, the bank when any of its entries holds a capacitor.
std::vector<NetContributor> netContributors(const NetCircuit& circuit);

// The contributor's own impedance at omega:
//   VRM:   R_vrm + j w L_vrm
//   plane: 1 / (w C_p tan(delta) + j w C_p)
//   bank:  1 / (sum over entries of count / (R + j w (ESL + L_mount) + 1 / (j w C_derated)))
// The bank's sum is the one netImpedance takes, in the same order.
std::complex<double> contributorImpedance(const NetCircuit& circuit, NetContributor contributor,
                                          double omega);

} // namespace bypass
