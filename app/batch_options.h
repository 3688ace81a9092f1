// The batch program's command line, declared once: every option with its
// value, range, help line and the options it needs or excludes. Each concern
// declares its own options in its own file (add...Options below) into one
// BatchCommandLine, which reads the arguments into one BatchOptions record.
#pragma once

#include "app/batch_fit.h"
#include "app/batch_results.h"
#include "app/batch_tolerance.h"
#include "app/batch_transient.h"
#include "engine/sweep/sweep.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bypass {

// Everything the command line asks for.
struct BatchOptions {
    // The run: its report, its bank (generated, or from a list file) and range.
    std::string reportFile;
    bool fromList = false; // the bank from listFile
    std::string listFile;
    std::string valuesText; // --values, --caps and --resistance as the window's fields take them
    std::string capsText;
    std::string resistanceText;
    std::string comments;
    SweepRange frequencies;
    std::string graphFile; // pictures saved after the run; empty when not asked for
    std::string legendFile;
    std::string netFile;       // the power net around the bank; empty when not given
    bool contributors = false; // the net's elements alone on the --graph picture
    int threads = 0;           // workers of the run's sweep; 0: one per core

    ResultRequest results;      // exports, target, analysis, JSON
    TransientRequest transient; // the step response
    ToleranceRequest tolerance; // the Monte Carlo after the run

    bool fitMode = false; // list lines from makers' data instead of a run
    FitRequest fit;
    bool fitSeriesThrough = false; // --series-through, into fit.part
};

// What reading the command line came to.
enum class BatchAction { Run, Fit, ShowHelp, ShowVersion, UsageError };

struct BatchParse {
    BatchAction action = BatchAction::Run;
    std::string usageError; // for UsageError: what is wrong, without the program's name
};

class BatchCommandLine {
  public:
    // Declares every option of the program.
    BatchCommandLine();
    BatchCommandLine(const BatchCommandLine&) = delete;
    BatchCommandLine& operator=(const BatchCommandLine&) = delete;

    // Reads the arguments (without the program's name) into options().
    BatchParse parse(const std::vector<std::string>& arguments);
    const BatchOptions& options() const { return options_; }

    // The synopsis, printed with every usage error.
    std::string usageText() const;
    // The synopsis, what the program does and every option's help line.
    std::string helpText() const;

    // Refuses, before anything is written, an output name that cannot be
    // written and any two of the run's files that are one (through hard or
    // symbolic links): an output written over the list, the report or another
    // output would destroy it. Returns an empty text or the reason. The
    // report's own name is the run's to check.
    std::string checkFileNames() const;

    // --- For the add...Options functions ---

    CLI::App& app() { return app_; }
    BatchOptions& record() { return options_; }

    // The section of the help text the next options go to, found by its
    // heading or added after the others; "" is the first, without a heading.
    void startSection(const std::string& heading);

    // A line of the synopsis: of a run, or of --fit.
    void addRunSynopsis(std::string line) { runSynopsis_.push_back(std::move(line)); }
    void addFitSynopsis(std::string line) { fitSynopsis_.push_back(std::move(line)); }

    // An option whose text `read` takes apart into the record; `read` returns
    // an empty text, or the whole message of a usage error.
    CLI::Option* addValue(const std::string& name, const std::string& valueName,
                          const std::string& help,
                          std::function<std::string(const std::string&)> read);
    // An option whose text is kept as given.
    CLI::Option* addText(const std::string& name, const std::string& valueName,
                         const std::string& help, std::string& text);
    // An option that names one of the run's files; they are compared with each
    // other before the run, inputs after every output. outputKind is how
    // messages call an output whose name is checked before the run; nullptr
    // for the files the run checks itself (the report, the list).
    CLI::Option* addFile(const std::string& name, const std::string& valueName,
                         const std::string& help, std::string& file, const char* outputKind,
                         bool isInput = false);
    CLI::Option* addFlag(const std::string& name, const std::string& help, bool& given);
    // An option declared on app() directly, into the current section.
    CLI::Option* declare(CLI::Option* option);
    // Every option, in the order of the help text.
    std::vector<const CLI::Option*> declaredOptions() const;

    // Two options that cannot be given together, and an option that needs
    // another, refused with the message given.
    void exclude(CLI::Option* option, CLI::Option* other, const std::string& message);
    void need(CLI::Option* option, CLI::Option* needed, const std::string& message);

    // A check made once every option has been read, in the order added;
    // returns an empty text, or the whole message of a usage error.
    void addRule(std::function<std::string()> rule) { rules_.push_back(std::move(rule)); }
    // An option of the fit mode: any of them given makes the command line a fit.
    void markFitOption(CLI::Option* option) { fitOptions_.push_back(option); }
    // An option of a run that the fit mode takes too, without making the
    // command line a fit (--points-per-decade).
    void markSharedOption(CLI::Option* option) { sharedOptions_.push_back(option); }
    bool isFitOption(const CLI::Option* option) const;

    static bool given(const CLI::Option* option) { return option->count() > 0; }

  private:
    struct FileOption {
        CLI::Option* option;
        const std::string* file;
        const char* outputKind;
        bool isInput;
    };

    struct Section {
        std::string heading;
        std::vector<const CLI::Option*> options;
    };

    CLI::App app_;
    BatchOptions options_;
    CLI::Option* help_ = nullptr;
    CLI::Option* version_ = nullptr;
    bool helpGiven_ = false;
    bool versionGiven_ = false;
    std::vector<std::string> runSynopsis_;
    std::vector<std::string> fitSynopsis_;
    std::vector<Section> sections_{Section{}};
    size_t section_ = 0;
    std::vector<FileOption> files_;
    std::vector<std::function<std::string()>> rules_;
    std::map<std::string, std::string> relationMessages_; // by CLI11's own message
    std::vector<CLI::Option*> fitOptions_;
    std::vector<CLI::Option*> sharedOptions_;
};

// The concerns, each in its own file; BatchCommandLine calls them in this
// order, which is the order of the synopsis and of the help text.
void addRunOptions(BatchCommandLine& commandLine);       // batch_run_options.cpp
void addResultOptions(BatchCommandLine& commandLine);    // batch_result_options.cpp
void addTransientOptions(BatchCommandLine& commandLine); // batch_transient.cpp
void addWorkerOptions(BatchCommandLine& commandLine);    // batch_run_options.cpp
void addFitOptions(BatchCommandLine& commandLine);       // batch_fit_options.cpp
void addSpiceOptions(BatchCommandLine& commandLine);     // batch_spice_options.cpp
void addToleranceOptions(BatchCommandLine& commandLine); // batch_tolerance_options.cpp

} // namespace bypass
