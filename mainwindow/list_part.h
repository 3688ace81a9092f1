// "Add Part from Touchstone...": a maker's Touchstone file fitted to one
// series R-L-C and added as a list line to an existing capacitor list file,
// after its last entry, replacing the file in one step.
#pragma once

#include <string>

namespace bypass {

struct AddedPart {
    // Empty on success; otherwise the whole message, naming the file and the
    // reason, and the list file is as it was.
    std::string error;
    std::string listLine; // "M, C, L, R, name", as added
    std::string summary;  // the fit for people, with its "warning:" line when poor
};

// One capacitor of the part (M = 1), the file's own band, a two-port file
// taken as a shunt-through measurement. The list file must exist and be a
// regular file (or a link to one).
AddedPart addTouchstonePart(const std::string& touchstonePath, const std::string& listPath);

// Why parts cannot be added to the list file now (no name, no such file, not
// a regular file, unreadable), or an empty text. Add Part asks this before
// it asks for the Touchstone file.
std::string listFileProblem(const std::string& listPath);

// The message box text for the outcome: the refusal, or the summary and the
// line added.
std::string addedPartMessage(const AddedPart& part, const std::string& listPath);

} // namespace bypass
