// What one run is asked to do: a plain record that whoever starts a run fills
// (the main window from its controls, the batch program from its options, a
// test directly), and the checks a run makes of it before it starts work.
#pragma once

#include "engine/net/power_net.h"
#include "engine/sweep/frequency_plan.h"

#include <optional>
#include <string>
#include <string_view>

namespace bypass {

enum class RunMode { InternalBank, ListFile };

// Numbers are in the units the engine computes with. Number fields typed by
// a user are read with readFieldNumber, so a number too large for the
// calculation is infinity here, which the checks refuse as too large.
struct RunSettings {
    RunMode mode = RunMode::InternalBank;

    // The generated bank (internal mode).
    double requestedValueCount = 0; // N, number of capacitor values
    double capsPerValue = 0;        // M, identical capacitors of each value
    double resistanceOhms = 0;      // R of every capacitor
    // The total as the window shows it; the internal run only prints it.
    double totalCapacitanceMicrofarads = 0;

    // The bank read from a capacitor list file (file mode).
    std::string inputFileName;
    bool targetLineTicked = false;
    double targetImpedanceOhms = 0; // read only when the target line is ticked

    // Both modes.
    std::string outputFileName; // the report file
    std::string comments;       // line breaks as LF, CR LF or CR
    int startExponent = 6;      // the sweep starts at 10^startExponent Hz
    int endExponent = 9;        // and ends at 10^endExponent Hz
    double stepFraction = 0.0001;

    // The power net around the bank, as its net file states it (read by the
    // caller with readNetFile); empty: the bank alone. The run refuses a
    // [[part]] entry outside its bank.
    PowerNet net;
};

// The frequencies the run sweeps: the settings' range, with a ten times finer
// step for an internal bank whose R is below 0.0001 ohm.
SweepRange sweptRange(const RunSettings& settings);

// The number in a typed field by the leading-number rule; a number too large
// for a double reads as infinity.
double readFieldNumber(std::string_view text);

// The checks a run makes of its settings, in the order it makes them.
enum class SettingsCheck {
    // Internal mode.
    Resistance,
    ValueCount,
    CapsPerValue,
    TotalCapacitance,
    // File mode.
    InputFileName,
    // Both.
    OutputFileName,
    // File mode, when the target line is ticked.
    TargetImpedance,
    // Both; a run makes them once the report has its opening.
    EndFrequency,
    FrequencyRange, // exponents from 0 to 10, a step from 0.00001 to 1
};

struct SettingsRefusal {
    SettingsCheck check;
    std::string message; // as the user sees it
};

// The first check of the mode's run that the settings fail, with its message,
// or nothing when all pass. Internal mode checks R, N, M, the total, the
// report name and the frequencies; file mode the list file name, the report
// name, the target (when ticked) and the frequencies. Nothing else about the
// files is looked at here: whether they can be read or written is found out
// by the run.
std::optional<SettingsRefusal> checkRunSettings(const RunSettings& settings);

} // namespace bypass
