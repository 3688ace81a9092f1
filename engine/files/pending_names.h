// Hidden temporary names, kept where the signal handlers can remove them when
// SIGTERM, SIGINT or SIGHUP ends the program. Used by the output writer only.
#pragma once

#include <string>

namespace bypass {

// Keeps `name` in `folder` for the handlers (installed on first use). Returns
// the slot, or -1 when every slot is taken.
int keepPendingName(int folder, const std::string& name);

// The name in the slot (-1 for none) is no longer the handlers' to remove.
void forgetPendingName(int slot);

} // namespace bypass
