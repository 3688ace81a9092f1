// The options of SPICE both ways: the run's circuit as an ngspice deck, and
// the subcircuit of a maker's model that --fit takes.
#include "app/batch_options.h"
#include "engine/files/spice_deck.h"
#include "engine/files/spice_model.h"

#include <algorithm>

namespace bypass {

// The options that write --points-per-decade must be registered before this function is called:
// CLI11's get_option throws when the name is unknown.
void addSpiceOptions(BatchCommandLine& commandLine) {
    BatchOptions& record = commandLine.record();
    commandLine.addRunSynopsis("[--spice FILE.cir]");
    commandLine.addFitSynopsis("[--subckt NAME] [--points-per-decade N]");

    commandLine.startSection("Results for other programs, written after a completed run:");
    CLI::Option* spice =
        commandLine.addFile("--spice", "FILE.cir",
                            "the run's circuit as an ngspice deck: each capacitor\n"
                            "branch (its count folded into R / n, L / n, C x n), the\n"
                            "regulator, the plane and its loss, spreading and\n"
                            "mounting, each with a comment naming its list entry; a\n"
                            "1 A AC source into the load node and .ac dec over the\n"
                            "run's band at --points-per-decade. \"ngspice -b FILE.cir\"\n"
                            "writes frequency, Re Z and Im Z to FILE.z.txt beside it",
                            record.results.spiceFile, "SPICE deck");

    commandLine.startSection("List lines from makers' data (no run; nothing else goes with them):");
    CLI::Option* subcircuit =
        commandLine.addText("--subckt", "NAME", "fit only the subcircuit NAME of each SPICE model",
                            record.fit.subcircuit);
    commandLine.markSharedOption(subcircuit);
    CLI::Option* points = commandLine.app().get_option("--points-per-decade");
    commandLine.markSharedOption(points);

    // One rule covers both modes. In a run it refuses --subckt and checks the deck's name; in fit
    // mode it checks that the SPICE model options have a model to act on.
    commandLine.addRule([&record, spice, subcircuit, points]() -> std::string {
        using Line = BatchCommandLine;
        if (!record.fitMode) {
            if (Line::given(subcircuit)) {
                return "--subckt goes with --fit";
            }
            if (Line::given(spice)) {
                return checkSpiceDeckName(record.results.spiceFile);
            }
            return {};
        }
        const std::vector<std::string>& files = record.fit.files;
        // One model among the files is enough, so a mix of SPICE models and other files passes. An
        // empty list gives false, and then --subckt or --points-per-decade is refused.
        const bool anyModel = std::any_of(files.begin(), files.end(),
                                          [](const std::string& f) { return isSpiceModelName(f); });
        if (Line::given(subcircuit) && !anyModel) {
            return "--subckt goes with a SPICE model (.lib, .mod, .sub, .cir or .sp) after --fit";
        }
        if (Line::given(points)) {
            if (!anyModel) {
                return "--points-per-decade goes with a SPICE model (.lib, .mod, .sub, .cir or "
                       ".sp) after --fit";
            }
            // --points-per-decade is parsed into the run's results, so its value is copied to the
            // fit's own field here. The copy is made when the option was given; otherwise the fit
            // keeps its own default and does not take over the run's.
            record.fit.modelPointsPerDecade = record.results.pointsPerDecade;
        }
        return {};
    });
}

} // namespace bypass
