/*
 * Checks a parsed TOML document and builds the PowerNet from it, stopping at the first problem by
 * throwing a NetRefusal with line, key and reason. netFromDocument takes the top-level tables in
 * the file's order and passes each to its reader. The readers go through TableReader, which
 * refuses unknown keys on construction and then returns numbers already converted to SI units and
 * checked for range. Rules between the keys of one table are checked in that table's reader; rules
 * between tables wait until the whole document has been read.
 */
#include "engine/files/net_tables.h"

#include "engine/files/net_quantity.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace bypass {

namespace {

int lineOf(const toml::node& node) {
    return static_cast<int>(node.source().begin.line);
}

// Throws in every case. The noreturn mark lets callers use a pointer or an optional straight after
// the test that refuses its absence, and lets numberValue end without a return.
[[noreturn]] void refuse(int line, std::string key, std::string reason) {
    throw NetRefusal{line, std::move(key), std::move(reason)};
}

std::string listed(std::initializer_list<std::string_view> names) {
    std::string text;
    for (std::string_view name : names) {
        text += (text.empty() ? "" : ", ") + std::string(name);
    }
    return text;
}

// What a number must be.
enum class Range {
    NotNegative,
    AboveZero,
    AtLeastOne,
    Fraction, // 0 <= t < 1
};

// Expects a finite value: a NaN would pass each of these comparisons. numberValue keeps to that,
// since it refuses infinite and NaN floats, and readNetQuantity returns finite values only.
void checkRange(double value, Range range, int line, const std::string& key) {
    switch (range) {
    case Range::NotNegative:
        if (value < 0) {
            refuse(line, key, "must not be negative");
        }
        break;
    case Range::AboveZero:
        if (value <= 0) {
            refuse(line, key, "must be above 0");
        }
        break;
    case Range::AtLeastOne:
        if (value < 1) {
            refuse(line, key, "must be 1 or more");
        }
        break;
    case Range::Fraction:
        if (value < 0 || value >= 1) {
            refuse(line, key, "must be a fraction from 0 up to (not including) 1");
        }
        break;
    }
}

// A number in SI units: an integer, a finite float, or a string with the
// key's unit ("3.2 nH").
double numberValue(const toml::node& node, const std::string& key, NetUnit unit) {
    if (const auto* integer = node.as_integer()) {
        return static_cast<double>(integer->get());
    }
    if (const auto* floating = node.as_floating_point()) {
        if (!std::isfinite(floating->get())) {
            refuse(lineOf(node), key, "must be a finite number");
        }
        return floating->get();
    }
    if (const auto* text = node.as_string()) {
        // For a key without a unit, such as "cost", a string falls through to the plain "must be a
        // number" below, as there is no unit to suggest.
        if (unit != NetUnit::None) {
            if (auto value = readNetQuantity(text->get(), unit)) {
                return *value;
            }
            // The example in the message is made from the key's own unit: for a key ending in "_f"
            // it reads "3.2 nF".
            refuse(lineOf(node), key,
                   "\"" + text->get() + "\" is not a number in " +
                       std::string(netUnitSymbol(unit)) + " (with or without a prefix, as \"3.2 n" +
                       std::string(netUnitSymbol(unit)) + "\")");
        }
    }
    refuse(lineOf(node), key, "must be a number");
}

// One table of the file: refuses keys it does not know, and reads its values.
class TableReader {
  public:
    // Keeps a reference to the table, so the document must outlive the reader. The list of known
    // keys is used only during construction and is not kept.
    TableReader(const toml::table& table, std::string path,
                std::initializer_list<std::string_view> known)
        : table_(table), path_(std::move(path)) {
        // The first unknown key in the file's order.
        const toml::key* first = nullptr;
        for (auto&& [key, node] : table_) {
            const bool isKnown = std::find(known.begin(), known.end(), key.str()) != known.end();
            // toml++ iterates a table in the order of its sorted keys, not as written, so the
            // earliest unknown key has to be found by its source position.
            if (!isKnown && (first == nullptr || key.source().begin < first->source().begin)) {
                first = &key;
            }
        }
        if (first != nullptr) {
            refuse(static_cast<int>(first->source().begin.line), keyPath(first->str()),
                   "unknown key; [" + path_ + "] holds " + listed(known));
        }
    }

    const toml::node* node(std::string_view key) const { return table_.get(key); }
    int line() const { return static_cast<int>(table_.source().begin.line); }
    // An absent key gives the line of the table itself, so a refusal about something missing still
    // points into the file. The free lineOf needs its namespace here because this member hides it.
    int lineOf(std::string_view key) const {
        const toml::node* found = node(key);
        return found ? bypass::lineOf(*found) : line();
    }
    std::string keyPath(std::string_view key) const { return path_ + "." + std::string(key); }

    // An absent key gives nothing instead of 0, which lets callers tell "not given" from "given as
    // 0" and apply their own default or refusal.
    std::optional<double> number(std::string_view key, Range range) const {
        const toml::node* found = node(key);
        if (found == nullptr) {
            return std::nullopt;
        }
        // The unit comes from the bare key, while messages carry the dotted path.
        const double value = numberValue(*found, keyPath(key), netUnitOfKey(key));
        checkRange(value, range, bypass::lineOf(*found), keyPath(key));
        return value;
    }

  private:
    const toml::table& table_;
    std::string path_;
};

// Inputs that each pass their range can still give a useless result together: 1e-300 ohm at 1e300
// Hz underflows to an inductance of 0, which is refused here. The key named is the one the user
// can change.
void checkDerived(double value, const TableReader& table, std::string_view key,
                  std::string_view what) {
    if (!std::isfinite(value) || value <= 0) {
        refuse(table.lineOf(key), table.keyPath(key),
               "gives " + std::string(what) + " that is not a finite number above 0");
    }
}

VrmModel readVrm(const toml::table& table) {
    const TableReader vrm(table, "vrm", {"resistance_ohm", "inductance_h", "bandwidth_hz"});
    const auto resistance = vrm.number("resistance_ohm", Range::NotNegative);
    const auto inductance = vrm.number("inductance_h", Range::NotNegative);
    const auto bandwidth = vrm.number("bandwidth_hz", Range::AboveZero);
    // Each of the two fixes the inductance, so giving both could contradict; this is refused even
    // when the numbers agree.
    if (inductance && bandwidth) {
        refuse(vrm.lineOf("bandwidth_hz"), vrm.keyPath("bandwidth_hz"),
               "give inductance_h or bandwidth_hz, not both");
    }
    // This looks at which keys are present, not at their values; a table holding only
    // resistance_ohm = 0 passes here and is refused by the last check.
    if (!resistance && !inductance && !bandwidth) {
        refuse(vrm.line(), "vrm", "the regulator needs resistance_ohm, inductance_h or both");
    }
    VrmModel model;
    model.resistanceOhms = resistance.value_or(0);
    if (bandwidth) {
        // Catches a resistance that is absent as well as one written as 0, since value_or has made
        // both 0. Either would give an inductance of 0.
        if (model.resistanceOhms == 0) {
            refuse(vrm.lineOf("bandwidth_hz"), vrm.keyPath("bandwidth_hz"),
                   "needs resistance_ohm above 0 (L = R / (2 pi f))");
        }
        // 1 mohm and 50 kHz give 0.001 / (2 pi * 50000), about 3.18 nH.
        model.inductanceHenries = model.resistanceOhms / (2.0 * pi * *bandwidth);
        checkDerived(model.inductanceHenries, vrm, "bandwidth_hz", "an inductance");
        model.inductanceSource = NetValueSource::FromBandwidth;
        model.bandwidthHz = bandwidth;
    } else {
        model.inductanceHenries = inductance.value_or(0);
    }
    // Only the path without a bandwidth can get here with both at 0, because checkDerived has
    // already required an inductance above 0 on the other.
    if (model.resistanceOhms == 0 && model.inductanceHenries == 0) {
        refuse(vrm.line(), "vrm",
               "resistance_ohm and inductance_h are both 0: the regulator would short the net");
    }
    return model;
}

PlaneModel readPlane(const toml::table& table) {
    const TableReader plane(table, "plane",
                            {"capacitance_f", "area_m2", "thickness_m", "relative_permittivity",
                             "loss_tangent", "length_m", "width_m"});
    const auto capacitance = plane.number("capacitance_f", Range::AboveZero);
    const auto area = plane.number("area_m2", Range::AboveZero);
    const auto thickness = plane.number("thickness_m", Range::AboveZero);
    const auto permittivity = plane.number("relative_permittivity", Range::AtLeastOne);
    const auto lossTangent = plane.number("loss_tangent", Range::NotNegative);
    const auto length = plane.number("length_m", Range::AboveZero);
    const auto width = plane.number("width_m", Range::AboveZero);
    PlaneModel model;
    // The inputs are kept beside the results because the report shows the permittivity, the area,
    // the thickness and the longer side.
    model.relativePermittivity = permittivity;
    model.areaSquareMetres = area;
    model.thicknessMetres = thickness;
    model.lengthMetres = length;
    model.widthMetres = width;
    model.lossTangent = lossTangent.value_or(0);
    // The capacitance has one source only. Permittivity may stand beside capacitance_f, because
    // the cavity resonance needs it too.
    if (capacitance && (area || thickness)) {
        const std::string_view key = area ? "area_m2" : "thickness_m";
        refuse(plane.lineOf(key), plane.keyPath(key),
               "give capacitance_f or area_m2 and thickness_m, not both");
    }
    if (capacitance) {
        model.capacitanceFarads = *capacitance;
    } else if (!area && !thickness) {
        // The branches run from nothing given to one key missing, so each message names what is
        // still needed. After the last test, area, thickness and permittivity are all present and
        // can be dereferenced.
        refuse(plane.line(), "plane",
               "the plane needs capacitance_f, or area_m2, thickness_m and "
               "relative_permittivity");
    } else if (!area || !thickness) {
        const std::string_view given = area ? "area_m2" : "thickness_m";
        refuse(plane.lineOf(given), plane.keyPath(given),
               std::string("needs ") + (area ? "thickness_m" : "area_m2") + " (C = e0 er A / h)");
    } else if (!permittivity) {
        refuse(plane.lineOf("area_m2"), plane.keyPath("area_m2"),
               "needs relative_permittivity (C = e0 er A / h)");
    } else {
        // With a permittivity of 4, 0.01 m2 and 0.1 mm this is 8.854e-12 * 4 * 0.01 / 0.0001,
        // about 3.54 nF.
        model.capacitanceFarads = vacuumPermittivity * *permittivity * *area / *thickness;
        model.capacitanceSource = NetValueSource::FromGeometry;
        checkDerived(model.capacitanceFarads, plane, "area_m2", "a capacitance");
    }
    // True when exactly one side is given; the message names the missing one and points at the
    // line of the other.
    if (length.has_value() != width.has_value()) {
        const std::string_view given = length ? "length_m" : "width_m";
        refuse(plane.lineOf(given), plane.keyPath(given),
               std::string("needs ") + (length ? "width_m" : "length_m") +
                   " (the plane's sides give its first cavity resonance)");
    }
    if (length && width) {
        if (!permittivity) {
            refuse(plane.lineOf("length_m"), plane.keyPath("length_m"),
                   "needs relative_permittivity for the first cavity resonance");
        }
        // The lowest resonance has half a wavelength along the longer side. For sides of 0.1 m and
        // 0.05 m with a permittivity of 4 it is c / (2 * 2 * 0.1), about 749 MHz.
        const double longer = std::max(*length, *width);
        model.firstCavityResonanceHz = speedOfLight / (2.0 * std::sqrt(*permittivity) * longer);
    }
    return model;
}

// Unlike the regulator, this table may be empty or hold zeros; what is left out counts as 0.
SpreadingModel readSpreading(const toml::table& table) {
    const TableReader spreading(table, "spreading", {"inductance_h", "resistance_ohm"});
    SpreadingModel model;
    model.inductanceHenries = spreading.number("inductance_h", Range::NotNegative).value_or(0);
    model.resistanceOhms = spreading.number("resistance_ohm", Range::NotNegative).value_or(0);
    return model;
}

// Serves both [tolerance] and a part's own table, with the reader's path telling them apart in
// messages. Values left out stay empty, so they differ from a tolerance given as 0.
ToleranceSpec readToleranceValues(const TableReader& reader) {
    ToleranceSpec tolerance;
    tolerance.capacitance = reader.number("capacitance", Range::Fraction);
    tolerance.esl = reader.number("esl", Range::Fraction);
    tolerance.esr = reader.number("esr", Range::Fraction);
    tolerance.mounting = reader.number("mounting", Range::Fraction);
    return tolerance;
}

void readTolerance(const toml::table& table, PowerNet& net) {
    const TableReader tolerance(table, "tolerance",
                                {"capacitance", "esl", "esr", "mounting", "distribution"});
    net.tolerance = readToleranceValues(tolerance);
    // Without the key, the net keeps the distribution it started with. The comparison is by case,
    // and a value that is not a string ends in the same refusal as an unknown word.
    if (const toml::node* node = tolerance.node("distribution")) {
        const auto* text = node->as_string();
        if (text != nullptr && text->get() == "uniform") {
            net.distribution = ToleranceDistribution::Uniform;
        } else if (text != nullptr && text->get() == "normal") {
            net.distribution = ToleranceDistribution::Normal;
        } else {
            refuse(lineOf(*node), "tolerance.distribution", "must be \"uniform\" or \"normal\"");
        }
    }
}

std::vector<std::pair<double, double>> readBiasCurve(const toml::node& node,
                                                     const std::string& key) {
    const auto* points = node.as_array();
    if (points == nullptr) {
        refuse(lineOf(node), key, "must be a list of [volts, farads] points");
    }
    if (points->empty()) {
        refuse(lineOf(node), key, "holds no point");
    }
    std::vector<std::pair<double, double>> curve;
    for (const toml::node& element : *points) {
        const auto* point = element.as_array();
        // Requiring exactly two elements is what makes get(0) and get(1) valid below.
        if (point == nullptr || point->size() != 2) {
            refuse(lineOf(element), key, "each point must be [volts, farads]");
        }
        // Both numbers may be written with units, as ["3.3 V", "10 uF"]; the units are passed
        // directly because the points have no keys of their own to end in one.
        const double volts = numberValue(*point->get(0), key, NetUnit::Volt);
        const double farads = numberValue(*point->get(1), key, NetUnit::Farad);
        if (volts < 0) {
            refuse(lineOf(element), key, "a point's voltage must not be negative");
        }
        if (farads <= 0) {
            refuse(lineOf(element), key, "a point's capacitance must be above 0");
        }
        // Voltages must rise strictly, so no two points share one: 0, 3, 3 is refused at its third
        // point. A curve of a single point is accepted.
        if (!curve.empty() && volts <= curve.back().first) {
            refuse(lineOf(element), key, "the points must be in rising voltage order");
        }
        curve.emplace_back(volts, farads);
    }
    return curve;
}

NetPart readPart(const toml::table& table) {
    const TableReader part(table, "part",
                           {"entry", "mounting_inductance_h", "dc_bias", "cost", "tolerance"});
    NetPart model;
    // Kept for problems found later, when the TOML node is no longer at hand: duplicate entries, a
    // missing rail voltage and entries outside the bank.
    model.line = part.line();
    const toml::node* entry = part.node("entry");
    if (entry == nullptr) {
        refuse(part.line(), "part.entry", "each [[part]] needs the entry it changes");
    }
    // Only a TOML integer will do: 2.0 and "2" are refused.
    const auto* number = entry->as_integer();
    if (number == nullptr) {
        refuse(lineOf(*entry), "part.entry", "must be a whole number (the entry, from 1)");
    }
    if (number->get() < 1) {
        refuse(lineOf(*entry), "part.entry", "must be 1 or more");
    }
    // TOML integers have 64 bits, so the upper bound must be tested before the cast to int:
    // 2147483648 would not fit a 32-bit int.
    if (number->get() > INT_MAX) {
        refuse(lineOf(*entry), "part.entry", "is too large");
    }
    model.entry = static_cast<int>(number->get());
    model.mountingInductanceHenries = part.number("mounting_inductance_h", Range::NotNegative);
    model.cost = part.number("cost", Range::NotNegative);
    if (const toml::node* curve = part.node("dc_bias")) {
        model.dcBias = readBiasCurve(*curve, "part.dc_bias");
    }
    if (const toml::node* tolerance = part.node("tolerance")) {
        const auto* values = tolerance->as_table();
        if (values == nullptr) {
            refuse(lineOf(*tolerance), "part.tolerance",
                   "must be a table (capacitance, esl, esr, mounting)");
        }
        // "distribution" is not among the keys known here, so it is refused in a part and can only
        // be set for the whole net. The temporary reader lives until the call returns.
        model.tolerance = readToleranceValues(
            TableReader(*values, "part.tolerance", {"capacitance", "esl", "esr", "mounting"}));
    }
    return model;
}

// Refuses a name used in another form, such as vrm = 5 or [[vrm]], before a table reader sees it.
const toml::table& asTable(const toml::node& node, std::string_view name) {
    const auto* table = node.as_table();
    if (table == nullptr) {
        refuse(lineOf(node), std::string(name), "must be a table [" + std::string(name) + "]");
    }
    return *table;
}

} // namespace

// The document must stay alive during the call, since the sorted list holds pointers to its keys
// and nodes. The returned net has its own values.
PowerNet netFromDocument(const toml::table& document) {
    // The tables in the file's order, so the first problem reported is the
    // first in the file.
    std::vector<std::pair<const toml::key*, const toml::node*>> tables;
    for (auto&& [key, node] : document) {
        tables.emplace_back(&key, &node);
    }
    // The table iterates by key name, which would put [plane] before [vrm] wherever they stand;
    // sorting by source position restores the written order.
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) {
        return a.first->source().begin < b.first->source().begin;
    });
    PowerNet net;
    for (const auto& [key, node] : tables) {
        const std::string name(key->str());
        if (name == "vrm") {
            net.vrm = readVrm(asTable(*node, name));
        } else if (name == "plane") {
            net.plane = readPlane(asTable(*node, name));
        } else if (name == "spreading") {
            net.spreading = readSpreading(asTable(*node, name));
        } else if (name == "mounting") {
            const TableReader mounting(asTable(*node, name), name, {"inductance_h"});
            net.mountingInductanceHenries = mounting.number("inductance_h", Range::NotNegative);
        } else if (name == "rail") {
            const TableReader rail(asTable(*node, name), name, {"voltage_v"});
            net.railVoltageVolts = rail.number("voltage_v", Range::NotNegative);
        } else if (name == "tolerance") {
            readTolerance(asTable(*node, name), net);
        } else if (name == "part") {
            const auto* parts = node->as_array();
            // This check also covers the dereference of as_table in the loop below, as each
            // element is then known to be a table.
            if (parts == nullptr || !parts->is_array_of_tables()) {
                refuse(lineOf(*node), name, "must be tables [[part]]");
            }
            for (const toml::node& part : *parts) {
                net.parts.push_back(readPart(*part.as_table()));
            }
        } else {
            refuse(static_cast<int>(key->source().begin.line), name,
                   std::string(node->is_table() ? "unknown table" : "unknown key") +
                       "; a net file holds vrm, plane, spreading, mounting, rail, tolerance "
                       "and [[part]]");
        }
    }
    // These checks wait for the end of the loop because [rail] may stand after the parts that need
    // it.
    std::map<int, int> entryLines;
    for (const NetPart& part : net.parts) {
        const auto [known, added] = entryLines.emplace(part.entry, part.line);
        if (!added) {
            refuse(part.line, "part.entry",
                   "entry " + std::to_string(part.entry) +
                       " is already changed by the [[part]] on line " +
                       std::to_string(known->second));
        }
        // What matters is that a voltage was given: a rail of 0 V is enough for a bias curve.
        if (!part.dcBias.empty() && !net.railVoltageVolts) {
            refuse(part.line, "part.dc_bias", "a bias curve needs [rail] voltage_v");
        }
    }
    return net;
}

} // namespace bypass
