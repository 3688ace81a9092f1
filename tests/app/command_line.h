// A table's options as the batch program's arguments, read by its command line.
#pragma once

#include "app/batch_options.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace bypass::testing_support {

// Options by name; a flag's value is empty and not passed.
using OptionTable = std::map<std::string, std::string>;

// Arguments as the shell splits them at blanks.
inline std::vector<std::string> words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> split;
    for (std::string word; stream >> word;) {
        split.push_back(word);
    }
    return split;
}

inline bool isFlag(const std::string& name) {
    return name == "--fit" || name == "--require-target" || name == "--series-through";
}

// `leading` first (the option and its values), then each option of the table
// but those in `leading`, with its value.
inline BatchParse parseTable(BatchCommandLine& commandLine, std::vector<std::string> leading,
                             const OptionTable& options) {
    std::vector<std::string> arguments = leading;
    for (const auto& [name, value] : options) {
        if (!leading.empty() && name == leading.front()) {
            continue;
        }
        arguments.push_back(name);
        if (!isFlag(name)) {
            arguments.push_back(value);
        }
    }
    return commandLine.parse(arguments);
}

} // namespace bypass::testing_support
