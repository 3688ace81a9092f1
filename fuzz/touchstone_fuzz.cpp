// libFuzzer target for the Touchstone reader: any bytes, read as a one-port
// and as a two-port file, must give either a refusal with a reason and a
// line inside the text, or data the rest of the road can take: frequencies
// that increase, finite values, a writer whose output reads back, and an
// impedance and a fit that are either refused or finite.
#include "engine/analysis/part_impedance.h"
#include "engine/analysis/rlc_fit.h"
#include "engine/files/touchstone.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool isFinite(std::complex<double> value) {
    return std::isfinite(value.real()) && std::isfinite(value.imag());
}

void checkData(const bypass::TouchstoneData& data, int ports) {
    check(data.ports == ports);
    check(data.pointCount() > 0 && data.pointCount() <= bypass::touchstoneMaxPoints);
    check(data.values.size() == data.pointCount() * static_cast<size_t>(ports * ports));
    check(data.options.referenceResistance > 0 && std::isfinite(data.options.referenceResistance));
    for (size_t i = 0; i < data.pointCount(); ++i) {
        check(std::isfinite(data.frequencies[i]) && data.frequencies[i] >= 0);
        check(i == 0 || data.frequencies[i] > data.frequencies[i - 1]);
    }
    for (std::complex<double> value : data.values) {
        check(isFinite(value));
    }
}

void checkFit(const bypass::PartImpedance& impedance) {
    if (!impedance.error.empty()) {
        check(impedance.impedances.empty());
        return;
    }
    for (std::complex<double> z : impedance.impedances) {
        check(isFinite(z));
    }
    bypass::RlcFit fit = bypass::fitSeriesRlc(impedance.frequencies, impedance.impedances);
    if (fit.error.empty()) {
        check(fit.capacitance > 0 && std::isfinite(fit.capacitance));
        check(fit.inductance > 0 && std::isfinite(fit.inductance));
        check(fit.resistance > 0 && std::isfinite(fit.resistance));
        check(fit.largestDeviationDb >= 0);
        check(fit.poorFit == (fit.largestDeviationDb > bypass::poorFitDeviationDb));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    size_t lines = 1;
    for (char c : text) {
        lines += c == '\n' || c == '\r';
    }
    for (int ports : {1, 2}) {
        bypass::TouchstoneRead read = bypass::readTouchstoneText(text, ports, "fuzz");
        if (read.problem) {
            check(!read.problem->reason.empty());
            check(read.problem->line >= 0 && static_cast<size_t>(read.problem->line) <= lines);
            check(read.data.pointCount() == 0);
            continue;
        }
        checkData(read.data, ports);

        bypass::TouchstoneText written = bypass::touchstoneText(read.data, {"again"});
        if (written.error.empty()) {
            bypass::TouchstoneRead again = bypass::readTouchstoneText(written.text, ports, "again");
            check(!again.problem);
            check(again.data.pointCount() == read.data.pointCount());
        }

        checkFit(bypass::partImpedance(read.data, bypass::TwoPortConnection::ShuntThrough));
        if (ports == 2) {
            checkFit(bypass::partImpedance(read.data, bypass::TwoPortConnection::SeriesThrough));
        }
    }
    return 0;
}
