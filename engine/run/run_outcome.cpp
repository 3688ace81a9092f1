/*
 * Builds the outcomes that carry text; only a failed one also holds its file error.
 */
#include "engine/run/run_outcome.h"

namespace bypass {

RunOutcome RunOutcome::refused(std::string message) {
    RunOutcome outcome(Kind::Refused);
    outcome.message_ = std::move(message);
    return outcome;
}

RunOutcome RunOutcome::failed(FileError error) {
    RunOutcome outcome(Kind::Failed);
    // Read before the move below takes error's contents.
    outcome.message_ = error.message();
    outcome.fileError_ = std::move(error);
    return outcome;
}

} // namespace bypass
