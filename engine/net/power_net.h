// The power net around the capacitor bank, as the board presents it to the
// load: the regulator (VRM), the plane pair, the spreading between the
// capacitors and the load, each capacitor's mounting, and DC-bias derating.
// Every element is optional; an empty net is the bank alone, and gives the
// bank's own bits.
//
// The model at angular frequency w:
//   Y = Y_vrm + Y_plane + sum over entries of count x Y_branch
//   Y_vrm    = 1 / (R_vrm + j w L_vrm)
//   Y_plane  = w C_p tan(delta) + j w C_p
//   branch   = R + j w (ESL + L_mount) + 1 / (j w C_derated)
//   Z (seen by the load) = R_spread + j w L_spread + 1 / Y
#pragma once

#include "engine/bank/capacitor_bank.h"

#include <complex>
#include <optional>
#include <string>
#include <vector>

namespace bypass {

// Physical constants of the net's derived values.
inline constexpr double vacuumPermittivity = 8.8541878128e-12; // F/m
inline constexpr double speedOfLight = 299792458.0;            // m/s

// Where a value of the net came from, for the report and the JSON.
enum class NetValueSource {
    Given,         // stated in the net file
    FromBandwidth, // L_vrm = R_vrm / (2 pi f)
    FromGeometry,  // C = e0 er A / h
    FromBiasCurve, // derated at the rail voltage
    Default,       // the net's [mounting] value, or the part's own
};

struct VrmModel {
    double resistanceOhms = 0;
    double inductanceHenries = 0;
    NetValueSource inductanceSource = NetValueSource::Given;
    std::optional<double> bandwidthHz; // when L came from it
};

struct PlaneModel {
    double capacitanceFarads = 0;
    NetValueSource capacitanceSource = NetValueSource::Given;
    double lossTangent = 0;
    std::optional<double> relativePermittivity;
    std::optional<double> areaSquareMetres, thicknessMetres;
    std::optional<double> lengthMetres, widthMetres;
    // c / (2 sqrt(er) x the longer side), when length, width and er are known.
    std::optional<double> firstCavityResonanceHz;
};

struct SpreadingModel {
    double inductanceHenries = 0;
    double resistanceOhms = 0;
};

// Fractions of the nominal value (0.1 = +-10 %); nullopt: not stated here.
struct ToleranceSpec {
    std::optional<double> capacitance, esl, esr, mounting;
};

enum class ToleranceDistribution { Uniform, Normal };

// One [[part]] table: what it changes for list entry `entry` (or bank value
// `entry` of an internal run), numbered from 1.
struct NetPart {
    int entry = 0;
    int line = 0; // the table's line in the net file, for messages
    std::optional<double> mountingInductanceHenries;
    // (volts, farads) in rising voltage order.
    std::vector<std::pair<double, double>> dcBias;
    std::optional<double> cost;
    ToleranceSpec tolerance;
};

// The net as its file states it (files/net_file reads it).
struct PowerNet {
    std::string fileName; // empty when no net file was given
    std::optional<VrmModel> vrm;
    std::optional<PlaneModel> plane;
    std::optional<SpreadingModel> spreading;
    std::optional<double> mountingInductanceHenries; // [mounting], every part
    std::optional<double> railVoltageVolts;          // [rail]
    std::vector<NetPart> parts;                      // in file order
    ToleranceSpec tolerance;                         // [tolerance], every part
    ToleranceDistribution distribution = ToleranceDistribution::Uniform;

    // Nothing that changes the impedance: the bank alone.
    bool empty() const;
};

// What the net makes of one bank entry.
struct NetEntry {
    double capacitanceFarads = 0; // derated where the part has a bias curve
    double mountingInductanceHenries = 0;
    double eslHenries = 0; // the part's own, before mounting is added (the SPICE deck shows both)
    NetValueSource capacitanceSource = NetValueSource::Given;
    NetValueSource mountingSource = NetValueSource::Default;
    bool biasExtrapolated = false; // the rail voltage lies past the curve's ends
};

// The elements of the circuit beside the capacitor branches, as the sweep
// adds them to the branches' admittance at every point.
struct NetTerms {
    bool hasVrm = false, hasPlane = false, hasSpreading = false;
    double vrmResistance = 0, vrmInductance = 0;
    double planeCapacitance = 0, planeLossTangent = 0;
    double spreadingResistance = 0, spreadingInductance = 0;

    bool any() const { return hasVrm || hasPlane || hasSpreading; }
};

// The admittance the load sees, from the capacitor branches' conductance G
// and susceptance B at omega, changed in place: the VRM's and the plane's
// admittance added, then the spreading's impedance in series with the whole.
// Written out in real arithmetic, with the operations in this order, so
// that every sweep point takes the same few steps.
inline void addNetTerms(const NetTerms& net, double omega, double& conductance,
                        double& susceptance) {
    if (net.hasVrm) {
        const double x = omega * net.vrmInductance;
        const double d = net.vrmResistance * net.vrmResistance + x * x;
        conductance += net.vrmResistance / d;
        susceptance -= x / d;
    }
    if (net.hasPlane) {
        const double wc = omega * net.planeCapacitance;
        conductance += wc * net.planeLossTangent;
        susceptance += wc;
    }
    if (net.hasSpreading) {
        const double d = conductance * conductance + susceptance * susceptance;
        const double real = conductance / d + net.spreadingResistance;
        const double imaginary = omega * net.spreadingInductance - susceptance / d;
        const double e = real * real + imaginary * imaginary;
        conductance = real / e;
        susceptance = -imaginary / e;
    }
}

// The net applied to a bank: the values every calculation with the net uses.
struct NetCircuit {
    std::optional<VrmModel> vrm;
    std::optional<PlaneModel> plane;
    std::optional<SpreadingModel> spreading;
    // Entries 1 .. valueCount of the bank (index 0 unused, as in the bank).
    std::vector<NetEntry> entries;
    // The bank with C derated and L = ESL + L_mount: what the sweep evaluates.
    CapacitorBank effectiveBank;
    double valueCount = 0;

    bool hasShuntElements() const { return vrm.has_value() || plane.has_value(); }
    bool hasSeriesElements() const { return spreading.has_value(); }
    NetTerms terms() const;
};

// The net applied to values 1 .. valueCount of the bank. The net's [[part]]
// entries must lie within them (the net reader's caller checks that). An
// entry whose C or L the net changes gets its resonant frequency anew, from
// the changed values in farads and henries.
NetCircuit applyNet(const PowerNet& net, const CapacitorBank& bank, double valueCount);

// The admittance that the VRM and the plane add at omega (G, B in siemens).
std::complex<double> shuntAdmittance(const NetCircuit& circuit, double omega);

// The impedance that the load sees, from the capacitor branches' admittance
// at omega (as the sweep's kernel sums it) and the net's other elements.
std::complex<double> loadImpedance(const NetCircuit& circuit, double omega,
                                   std::complex<double> branchAdmittance);

// The capacitor branches' admittance at omega, computed directly from the
// circuit's values: count / (R + j (w L - 1 / (w C))) summed in entry order.
std::complex<double> branchAdmittance(const NetCircuit& circuit, double omega);

// The load's impedance at omega, computed directly from the circuit's values
// (every branch summed here, in entry order).
std::complex<double> netImpedance(const NetCircuit& circuit, double omega);

// The derated capacitance at `volts` on a bias curve: linear between points,
// held at the end values (extrapolated is set when volts lies outside).
double deratedCapacitance(const std::vector<std::pair<double, double>>& curve, double volts,
                          bool* extrapolated = nullptr);

} // namespace bypass
