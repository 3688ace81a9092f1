// The program's JSON documents read back by nlohmann-json, a strict reader
// written by other hands than the writer it checks.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace bypass::testing_support {

// The document, or nothing when the text is not exactly one JSON value.
inline std::optional<nlohmann::json> readJsonDocument(std::string_view text) {
    nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        return std::nullopt;
    }
    return document;
}

} // namespace bypass::testing_support
