// "Add Part from Maker's Data...": a maker's Touchstone file or SPICE model
// fitted to one series R-L-C and added as a list line to an existing
// capacitor list file, after its last entry, replacing the file in one step.
// The fit is the batch program's --fit with its defaults, so the line added
// is the line "bypasscalc-batch --fit FILE --append LIST" would add.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bypass {

struct AddedPart {
    // Empty on success; otherwise the whole message, naming the file (with
    // the line for a file that does not read) and the reason, and the list
    // file is as it was.
    std::string error;
    // The user chose no subcircuit, or stopped the fit: nothing said, nothing added.
    bool cancelled = false;
    std::string listLine; // "M, C, L, R, name", as added
    std::string summary;  // the fit for people, with its "warning:" line when poor
};

// Asked when a model library holds several parts (subcircuits that no other
// one calls): their names, printable, in file order. Returns the index of
// the one to add, or nothing to add none.
using SubcircuitChooser = std::function<std::optional<size_t>(
    const std::string& fileName, const std::vector<std::string>& names)>;

// One capacitor of the part (M = 1). A Touchstone file: its own band, a
// two-port file taken as a shunt-through measurement. A SPICE model (.lib
// .mod .sub .cir .sp): its impedance at 200 points a decade from 1e3 to
// 1e10 Hz; the one part of the file, or the one `choose` picks. The list
// file must exist and be a regular file (or a link to one) that can be
// replaced. A model's fit reports its progress and stops when `stop` is
// raised.
struct FitWatch {
    const std::atomic<bool>* stop = nullptr;
    std::function<void(size_t pointsDone, size_t pointsTotal)> progress;
};
AddedPart addMakersPart(const std::string& partPath, const std::string& listPath,
                        const SubcircuitChooser& choose, const FitWatch& watch = {});

// Why parts cannot be added to the list file now (no name, no such file, not
// a regular file, unreadable, cannot be replaced), or an empty text. Add
// Part asks this before it asks for the maker's file.
std::string listFileProblem(const std::string& listPath);

// The message box text for the outcome: the refusal, or the summary and the
// line added.
std::string addedPartMessage(const AddedPart& part, const std::string& listPath);

} // namespace bypass
