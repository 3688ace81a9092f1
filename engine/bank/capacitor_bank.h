// The records a run works on: the capacitor bank it fills and the state that
// outlives a run. What a run is asked to do is its RunSettings (run_settings.h).
#pragma once

#include <array>
#include <string>

namespace bypass {

// The constant pi used throughout the impedance calculations. It is this
// 15-digit value, not the full-precision one, so results match published tables.
inline constexpr double pi = 3.14159265358979;

// Slots 1..500 hold the bank's values; slot 0 is never used.
inline constexpr int bankSlots = 500;

struct CapacitorBank {
    std::array<double, bankSlots + 1> capacitance{};       // farads
    std::array<double, bankSlots + 1> inductance{};        // henries
    std::array<double, bankSlots + 1> resistance{};        // ohms
    std::array<double, bankSlots + 1> count{};             // capacitors of this value
    std::array<std::string, bankSlots + 1> notes{};        // list-file runs only
    std::array<double, bankSlots + 1> resonantFrequency{}; // hertz
};

// Loops over the bank run i = 1, 2, ... while i <= valueCount, so a fractional
// count covers the whole-numbered values below it. This is the last slot such a
// loop reaches, never beyond the bank's 500 slots (0 when there is none).
inline int lastBankSlot(double valueCount) {
    if (!(valueCount >= 1.0)) {
        return 0; // also NaN
    }
    if (valueCount >= static_cast<double>(bankSlots)) {
        return bankSlots;
    }
    return static_cast<int>(valueCount);
}

// State kept at main-window level from start-up until the program ends.
struct RunState {
    CapacitorBank bank;
    double valueCount = 0;    // number of values in the current bank
    int curveNumber = 1;      // curve the next run draws; 1 after start-up and Clear graph
    bool runInFlight = false; // a run is working on this state; no second one may start
};

} // namespace bypass
