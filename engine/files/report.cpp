/*
 * Builds the text of a run report section by section, each function filling a ReportText of its
 * own and returning the finished string. The two opening functions join the sections in reading
 * order: start stamp, comments, conditions, bank table, net section and the heading of the turning
 * points. Rows from turningPointRow are meant to follow that heading, and reportEndStamp gives the
 * closing time. Nothing is written to disk here, and the sections share no state except the locale
 * used for dates and times.
 */
#include "engine/files/report.h"

#include "engine/files/report_line.h"
#include "engine/numbers/number_format.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace bypass {

namespace {

// The user's own locale for dates and times; the classic one when the
// environment names a locale this system does not have.
const std::locale& userLocale() {
    // Built once, on first use, so a later change of the environment has no effect on the stamps.
    static const std::locale locale = [] {
        try {
            return std::locale("");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return locale;
}

std::string timeText(const std::tm& localTime, const char* format) {
    std::ostringstream out;
    // %x and %X take their form from the stream's locale, so it has to be set before put_time
    // writes.
    out.imbue(userLocale());
    out << std::put_time(&localTime, format);
    return out.str();
}

} // namespace

std::string shortDateText(const std::tm& localTime) {
    return timeText(localTime, "%x");
}
std::string longTimeText(const std::tm& localTime) {
    return timeText(localTime, "%X");
}

std::tm localTimeNow() {
    std::time_t now = std::time(nullptr);
    // Copied at once: the result of localtime is shared and runs happen on one thread.
    return *std::localtime(&now);
}

// Both lines come from one localTime, so the date and the time cannot fall on different sides of
// midnight.
std::string reportStartStamp(const std::tm& localTime) {
    ReportText report;
    report.field(shortDateText(localTime)).endLine();
    report.field(longTimeText(localTime)).endLine();
    return report.text();
}

std::string reportCommentBlock(std::string_view comments) {
    ReportText report;
    report.endLine();
    report.field("Comment:  ").endLine();
    // Line breaks are converted first, so comments of "a", LF, "b" come out as two lines that each
    // end in CR LF. Empty comments still leave an empty line here.
    report.field(withCrLfLineEnds(comments)).endLine();
    report.endLine();
    return report.text();
}

std::string internalInitialConditions(const InternalConditions& conditions) {
    ReportText report;
    report.field("Initial Conditions:").endLine();
    report.field("R (Ohms)                      = ")
        .field(numberItem(conditions.resistanceOhms))
        .endLine();
    report.field("Number of Capacitor Values    = ")
        .field(numberItem(conditions.valueCount))
        .endLine();
    report.field("Number of caps for EACH Value = ")
        .field(numberItem(conditions.capsPerValue))
        .endLine();
    report.field("Total Capacitance             = ")
        .field(numberItem(conditions.totalCapacitanceMicrofarads))
        .field("   uF")
        .endLine();
    report.endLine();
    return report.text();
}

// Columns are kept by print zones. A second zone() in a row leaves a whole zone empty, because a
// cursor at the start of a zone moves on to the next one; the headings reach their columns with
// padding inside their texts instead.
std::string internalBankTable(const CapacitorBank& bank, double valueCount) {
    ReportText report;
    report.field(" L nH                      ")
        .zone()
        .field(" C uF                     ")
        .zone()
        .field("R")
        .zone()
        .field("Resonant F (MHz)")
        .endLine();
    const int last = lastBankSlot(valueCount);
    // Slots count from 1, so slot 0 of the bank is not printed.
    for (int i = 1; i <= last; ++i) {
        // The factors turn the bank's base units into those of the heading: an inductance of 5e-9
        // becomes 5 nH, a capacitance of 1e-7 becomes 0.1 uF and a frequency of 2e6 becomes 2 MHz.
        report.field(formatPattern(bank.inductance[i] * 1e9, "00.00000")).zone();
        report.zone().field(formatPattern(bank.capacitance[i] * 1e6, ".000000")).zone();
        report.zone()
            .field(numberItem(bank.resistance[i]))
            .zone()
            .field(formatPattern(bank.resonantFrequency[i] / 1e6, "#######.###"))
            .endLine();
    }
    report.endLine();
    return report.text();
}

std::string turningPointHeading() {
    ReportText report;
    report.field("Frequency (MHz)")
        .zone()
        .field("Impedance")
        .zone()
        .field("Turn")
        .zone()
        .field("PhaseAngle(Deg)")
        .endLine();
    return report.text();
}

std::string turningPointRow(const TurningPoint& point) {
    ReportText report;
    report.field(formatPattern(point.frequencyMHz, "#.#####"))
        .zone()
        .zone()
        .field(formatPattern(point.magnitudeOhms, "#.0000000"))
        .zone()
        .field(turnKindText(point.kind))
        .zone()
        .field(formatPattern(point.phaseDegrees, "##.####"))
        .endLine();
    return report.text();
}

std::string reportEndStamp(const std::tm& localTime) {
    ReportText report;
    report.field(longTimeText(localTime)).endLine();
    return report.text();
}

std::string internalReportOpening(const std::tm& localTime, std::string_view comments,
                                  const InternalConditions& conditions, const CapacitorBank& bank,
                                  std::string_view netSection) {
    // The count from the conditions also sets the number of table rows, so the two agree. An empty
    // net section adds nothing, not even an empty line.
    return reportStartStamp(localTime) + reportCommentBlock(comments) +
           internalInitialConditions(conditions) + internalBankTable(bank, conditions.valueCount) +
           std::string(netSection) + turningPointHeading();
}

std::string listInitialConditions(const ListConditions& conditions) {
    ReportText report;
    report.field("Initial Conditions:").endLine();
    report.field("Input filename               = ").field(conditions.inputFileName).endLine();
    report.field("Output filename              = ").field(conditions.outputFileName).endLine();
    report.field("Number of Capacitance Values = ")
        .field(numberItem(conditions.valueCount))
        .endLine();
    // Written without a unit, unlike the total in the internal run's conditions.
    report.field("Total Capacitance            = ")
        .field(numberItem(conditions.totalCapacitanceMicrofarads))
        .endLine();
    report.endLine();
    return report.text();
}

// Columns are fixed positions counted from 1, and a field that runs past the next one breaks the
// row in two. The inductance starts at column 5, so eight characters just reach column 13, while a
// ninth makes tabTo(13) start a new line.
std::string listBankTable(const CapacitorBank& bank, double valueCount) {
    ReportText report;
    report.field("Num  L nH")
        .tabTo(13)
        .field(" C uF")
        .tabTo(30)
        .field("R")
        .tabTo(41)
        .field("Resonant F (MHz)")
        .tabTo(60)
        .field("Notes (if any)")
        .endLine();
    const int last = lastBankSlot(valueCount);
    for (int i = 1; i <= last; ++i) {
        report.field(formatPattern(bank.count[i], "###"))
            .tabTo(5)
            .field(formatPattern(bank.inductance[i] * 1e9, "##.####"))
            .tabTo(13)
            .field(formatPattern(bank.capacitance[i] * 1e6, "####.#########"))
            .tabTo(30)
            .field(formatPattern(bank.resistance[i], "##.######"))
            .tabTo(41)
            .field(formatPattern(bank.resonantFrequency[i] / 1e6, "#######.###"))
            .tabTo(55)
            .field(bank.notes[i])
            .endLine();
    }
    report.endLine();
    return report.text();
}

std::string listReportOpening(const std::tm& localTime, std::string_view comments,
                              const ListConditions& conditions, const CapacitorBank& bank,
                              std::string_view netSection) {
    // The heading comes last because the turning point rows go directly below it.
    return reportStartStamp(localTime) + reportCommentBlock(comments) +
           listInitialConditions(conditions) + listBankTable(bank, conditions.valueCount) +
           std::string(netSection) + turningPointHeading();
}

} // namespace bypass
