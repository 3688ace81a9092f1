/*
 * Builds plain text from the drawn curves, one curve after another, out of results stored with
 * each run and an anti-resonance analysis made on the spot. One text labels every line, the other
 * puts the label once above each curve's block.
 */
#include "graph/curve_reports.h"

#include "engine/analysis/anti_resonance.h"
#include "engine/analysis/target_compliance.h"

#include <string_view>

namespace bypass {

namespace {

// Each line of text, which ends with "\n", after the prefix.
std::string prefixLines(std::string_view prefix, std::string_view text) {
    // Each pass copies one line with its newline. With the prefix "A: ", "x\ny" becomes "A: x\nA:
    // y\n": the last line gets the newline it lacked, while empty text stays empty.
    std::string prefixed;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        end = end == std::string_view::npos ? text.size() : end + 1;
        prefixed += prefix;
        prefixed += text.substr(begin, end - begin);
        begin = end;
    }
    if (!prefixed.empty() && prefixed.back() != '\n') {
        prefixed += '\n';
    }
    return prefixed;
}

} // namespace

std::string complianceSummary(const std::vector<DrawnCurve>& curves) {
    std::string text;
    for (const DrawnCurve& curve : curves) {
        if (curve.run.compliance) {
            // The joined label is a temporary that lasts until the end of this statement, long
            // enough for the view prefixLines takes of it.
            text += prefixLines(curveLabel(curve) + ": ", complianceText(*curve.run.compliance));
        }
        for (const std::string& warning : curve.netWarnings) {
            text += curveLabel(curve) + ": Warning: " + warning + "\n";
        }
    }
    return text;
}

std::string curvesAnalysisText(const std::vector<DrawnCurve>& curves) {
    std::string text;
    for (const DrawnCurve& curve : curves) {
        // Text is empty only before the first curve, as each curve adds at least its label line,
        // so blank lines fall between curves and not at the ends.
        if (!text.empty()) {
            text += "\n";
        }
        text += curveLabel(curve) + "\n";
        for (const std::string& warning : curve.netWarnings) {
            text += "Warning: " + warning + "\n";
        }
        if (curve.run.compliance) {
            text += complianceText(*curve.run.compliance);
        }
        // A curve without a net passes a null pointer.
        text += antiResonanceText(analyseAntiResonances(curve.run.bank, curve.run.valueCount,
                                                        curve.run.range, curve.run.turningPoints,
                                                        curve.net ? &*curve.net : nullptr));
    }
    return text;
}

} // namespace bypass
