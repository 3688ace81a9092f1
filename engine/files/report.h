// The sections of the run report, as text with CR LF line ends.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/sweep/sweep.h"

#include <ctime>
#include <string>
#include <string_view>

namespace bypass {

// The local date in the system's short date form and the time in its long time
// form (the user's locale settings, as for every other program on the desktop).
std::string shortDateText(const std::tm& localTime);
std::string longTimeText(const std::tm& localTime);
std::tm localTimeNow();

// The date line and the time line at which the report was created.
std::string reportStartStamp(const std::tm& localTime);

// An empty line, "Comment:  ", the comments with their own line breaks, an
// empty line.
std::string reportCommentBlock(std::string_view comments);

struct InternalConditions {
    double resistanceOhms = 0;
    double valueCount = 0;
    double capsPerValue = 0;
    double totalCapacitanceMicrofarads = 0; // the number the total field shows
};
std::string internalInitialConditions(const InternalConditions& conditions);

// Inductance, capacitance, resistance and resonant frequency of values
// 1 .. valueCount, aligned on print zones, then an empty line.
std::string internalBankTable(const CapacitorBank& bank, double valueCount);

std::string turningPointHeading();
std::string turningPointRow(const TurningPoint& point);

// The time at which the run completed, on its own line.
std::string reportEndStamp(const std::tm& localTime);

// Everything the internal run writes before the first turning point.
// A run with a power net has its net section (net_report.h) after the bank
// table; without one the opening is as it always was.
std::string internalReportOpening(const std::tm& localTime, std::string_view comments,
                                  const InternalConditions& conditions, const CapacitorBank& bank,
                                  std::string_view netSection = {});

struct ListConditions {
    std::string inputFileName;
    std::string outputFileName;
    double valueCount = 0;
    double totalCapacitanceMicrofarads = 0;
};
std::string listInitialConditions(const ListConditions& conditions);

// Count, inductance, capacitance, resistance, resonant frequency and notes of
// entries 1 .. valueCount, aligned at fixed columns, then an empty line.
std::string listBankTable(const CapacitorBank& bank, double valueCount);

// Everything the list-file run writes before the first turning point.
std::string listReportOpening(const std::tm& localTime, std::string_view comments,
                              const ListConditions& conditions, const CapacitorBank& bank,
                              std::string_view netSection = {});

} // namespace bypass
