// The system beep, replaceable so tests can count beeps without a sound.
#pragma once

#include <functional>

namespace bypass {

void soundBeep();

// Tests replace the beep; returns the previous one. An empty function restores
// the system beep.
using BeepHandler = std::function<void()>;
BeepHandler setBeepHandler(BeepHandler handler);

} // namespace bypass
