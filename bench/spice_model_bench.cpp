// Reading a maker's SPICE library of 20,000 parts and finding its top
// subcircuits, against the reference: one pass over the same text splitting
// it into lines and blank-separated words, which is the least any reader
// does. The ratio stays flat as the library grows only while a subcircuit is
// looked up by its name at once, not by searching the ones before it.
// Reports program_s, reference_s and the ratio, measured in turn.
#include "bench/bench_support.h"
#include "engine/files/spice_model.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace bypass {
namespace {

// 20,000 parts of three elements and a leakage, each calling a shared ESR
// ladder, as a maker's whole catalogue in one file.
const std::string& catalogue() {
    static const std::string text = [] {
        std::string made = ".subckt esr a b\nR1 a m 1m\nL1 m b 10p\nR2 a b 1\n.ends\n";
        char part[256];
        for (int i = 0; i < 20000; ++i) {
            std::snprintf(part, sizeof part,
                          ".SUBCKT GRM%06dR71C104KA88 1 2\nC1 1 a %dn\nX1 a b esr\n"
                          "L1 b 2 0.4nH\nRleak 1 2 1G\n.ENDS\n",
                          i, 1 + i % 1000);
            made += part;
        }
        return made;
    }();
    return text;
}

// Lines and words, counted.
size_t wordsOf(const std::string& text) {
    size_t words = 0;
    bool inWord = false;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        words += !blank && !inWord ? 1 : 0;
        inWord = !blank;
    }
    return words;
}

void ReadACatalogueOfTwentyThousandParts(benchmark::State& state) {
    const std::string& text = catalogue();
    size_t parts = 0;
    size_t words = 0;
    timeAgainstReference(
        state,
        [&] {
            const SpiceModelRead read = readSpiceModelText(text, "catalogue.lib");
            parts = topSubcircuits(read.model).size();
        },
        [&] { words = wordsOf(text); });
    benchmark::DoNotOptimize(words);
    state.counters["parts"] = static_cast<double>(parts);
}
BENCHMARK(ReadACatalogueOfTwentyThousandParts)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
} // namespace bypass

int main(int argc, char** argv) {
    return bypass::runRegisteredBenchmarks(argc, argv);
}
