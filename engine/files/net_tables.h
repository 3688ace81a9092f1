// The net file's tables read from a parsed TOML document, each key checked.
// Used by the net file reader only.
#pragma once

#include "engine/net/power_net.h"

#include <toml++/toml.h>

#include <string>

namespace bypass {

// Why a document is not a net: the line (0: none), the dotted key and the reason.
struct NetRefusal {
    int line = 0;
    std::string key;
    std::string reason;
};

// The net the document states. Throws NetRefusal at the first problem.
PowerNet netFromDocument(const toml::table& document);

} // namespace bypass
