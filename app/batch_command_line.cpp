/*
 * Turns the arguments into one action with its options filled in, and supplies the help text and
 * the checks of the file names given. The constructor has each option group register its options,
 * and each option declared goes into the current section, so the same lists drive the help and the
 * refusal of repeats. parse() lets CLI11 store the values, puts its errors into the program's own
 * words and runs the groups' rules last. checkFileNames() reads the stored names, so it belongs
 * after a successful parse().
 */
#include "app/batch_options.h"

#include "engine/files/output_file.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace bypass {

namespace {

const char* const programName = "bypasscalc-batch";

const char* const description =
    "Computes the impedance of a bank of bypass capacitors in parallel from 10^start\n"
    "to 10^end Hz, writes the report file, and prints every impedance minimum and\n"
    "maximum as it is found.\n";

const char* const closingNotes =
    "Numbers of a run's bank are read as in the main window: the leading number of\n"
    "the text, with '.' as the decimal point. The values of --target, --target-from,\n"
    "--points-per-decade, --threads, --count and --fit-band must be numbers as a\n"
    "whole. A value follows its option as the next argument or after '=':\n"
    "--output=r.txt is --output r.txt.\n"
    "\n"
    "Only a completed run writes: the report, the pictures and the results go to\n"
    "temporary files that replace their targets when the run has completed, so a\n"
    "refused, failed or interrupted run leaves every file as it was. Refused before\n"
    "anything is written: an output name that is empty or blank, holds a control\n"
    "character, or names a folder, device, FIFO, socket or a link to one; two of\n"
    "--output, --graph, --legend, --touchstone, --csv, --analysis, --json, --spice,\n"
    "--list and --net that name the same file (also through links); a --list or\n"
    "--net that is not a regular file; a --net file with any problem (named with its\n"
    "line and key) or with a [[part]] entry outside the bank. A symbolic link to a\n"
    "regular file stays a link; the file it points to is replaced. --append replaces\n"
    "the list file the same way, only once every file has been fitted.\n"
    "\n"
    "Exit status: 0 when the run (or the fit) completed, 1 when it was refused or a\n"
    "file could not be read or written (the reason goes to standard error), 2 for a\n"
    "usage error (a bad option value among them), 3 when --require-target is given\n"
    "and the bank exceeds the target.\n";

// The help text's columns: an option's help starts in column 22, on the
// option's own line when the option ends before it, and is filled to 80
// columns at its blanks (a line break in it is a blank too).
constexpr size_t helpColumn = 22;
constexpr size_t lineWidth = 80;

// Fills lines greedily, one word at a time. A word longer than the 58 columns left for help is not
// split: it takes a line of its own and runs past the edge.
std::string helpEntry(const CLI::Option& option) {
    std::string entry = "  " + option.get_name();
    if (!option.get_type_name().empty()) {
        entry += " " + option.get_type_name();
    }
    // At least two blanks separate option and help: an entry of 20 characters, its indent
    // included, is padded to 22, while one of 21 pushes the help to the next line.
    if (entry.size() + 2 <= helpColumn) {
        entry.append(helpColumn - entry.size(), ' ');
    } else {
        entry += "\n" + std::string(helpColumn, ' ');
    }
    const std::string& help = option.get_description();
    size_t column = helpColumn;
    bool lineHasWord = false;
    // A help text that is empty or all blanks ends the loop at once and leaves the padding alone.
    for (size_t at = help.find_first_not_of(" \n"); at != std::string::npos;) {
        // The last word has no blank after it, so npos is cut back to the text's size.
        const size_t end = std::min(help.find_first_of(" \n", at), help.size());
        const size_t length = end - at;
        // The 1 is the blank before the word. From column 70 a word of 9 letters ends at 80 and
        // stays; one of 10 would reach 81 and wraps.
        if (lineHasWord && column + 1 + length > lineWidth) {
            entry += "\n" + std::string(helpColumn, ' ');
            column = helpColumn;
            lineHasWord = false;
        }
        if (lineHasWord) {
            entry += ' ';
            ++column;
        }
        entry.append(help, at, length);
        column += length;
        lineHasWord = true;
        at = help.find_first_not_of(" \n", end);
    }
    return entry + "\n";
}

// The option a CLI11 message starts with, "--name: ...".
std::string optionNamed(const std::string& message) {
    // Without a colon, find() gives npos and the whole message is returned.
    return message.substr(0, message.find(':'));
}

} // namespace

BatchCommandLine::BatchCommandLine() : app_(description, programName) {
    // Removes CLI11's built-in help flag, which would end the parse with an exception and clash
    // with the -h,--help added below.
    app_.set_help_flag();
    // Unknown arguments are collected instead of thrown, so parse() can let help and version go
    // first and then name the first one itself.
    app_.allow_extras();
    // A second value of an option is refused below, with the option's name.
    app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // An option copies the defaults when it is added, so the policy above must be set before these
    // calls. Their order also sets the order of the help's sections.
    addRunOptions(*this);
    addResultOptions(*this);
    addTransientOptions(*this);
    addToleranceOptions(*this);
    addWorkerOptions(*this);
    addFitOptions(*this);
    addSpiceOptions(*this);
    startSection("");
    // startSection() would go back to an earlier section without a heading. Adding one directly
    // keeps help and version at the end.
    sections_.push_back(Section{});
    section_ = sections_.size() - 1;
    help_ = addFlag("-h,--help", "show this text", helpGiven_);
    version_ = addFlag("--version", "show the version", versionGiven_);
}

// A heading used before is reopened rather than repeated, so separate option groups can share a
// section.
void BatchCommandLine::startSection(const std::string& heading) {
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i].heading == heading) {
            // An index stays valid when sections_ grows and moves its elements; a pointer would
            // not.
            section_ = i;
            return;
        }
    }
    sections_.push_back(Section{heading, {}});
    section_ = sections_.size() - 1;
}

// An option added through app() must be passed here as well, or it is missing from the help and
// from the checks that go through declaredOptions().
CLI::Option* BatchCommandLine::declare(CLI::Option* option) {
    sections_[section_].options.push_back(option);
    return option;
}

// The options come in help order, which decides which of several repeated options is reported.
std::vector<const CLI::Option*> BatchCommandLine::declaredOptions() const {
    std::vector<const CLI::Option*> options;
    for (const Section& section : sections_) {
        options.insert(options.end(), section.options.begin(), section.options.end());
    }
    return options;
}

// Shared options may accompany a fit but do not start one: parse() looks at fitOptions_ alone to
// choose the mode.
bool BatchCommandLine::isFitOption(const CLI::Option* option) const {
    return std::find(fitOptions_.begin(), fitOptions_.end(), option) != fitOptions_.end() ||
           std::find(sharedOptions_.begin(), sharedOptions_.end(), option) != sharedOptions_.end();
}

// read stores the value itself and returns an empty text, or the problem. parse() shows that
// problem unchanged, so it has to name the option.
CLI::Option* BatchCommandLine::addValue(const std::string& name, const std::string& valueName,
                                        const std::string& help,
                                        std::function<std::string(const std::string&)> read) {
    CLI::Option* option = app_.add_option_function<std::string>(
        name,
        [read = std::move(read)](const std::string& text) {
            if (std::string problem = read(text); !problem.empty()) {
                throw CLI::ValidationError(problem);
            }
        },
        help);
    return declare(option->type_name(valueName));
}

// The text is bound by reference and filled during parse(), so it must still exist then.
CLI::Option* BatchCommandLine::addText(const std::string& name, const std::string& valueName,
                                       const std::string& help, std::string& text) {
    return declare(app_.add_option(name, text, help)->type_name(valueName));
}

// A null outputKind keeps the file out of the output target check, but not out of the search for
// two options naming the same file.
CLI::Option* BatchCommandLine::addFile(const std::string& name, const std::string& valueName,
                                       const std::string& help, std::string& file,
                                       const char* outputKind, bool isInput) {
    CLI::Option* option = addText(name, valueName, help, file);
    files_.push_back(FileOption{option, &file, outputKind, isInput});
    return option;
}

CLI::Option* BatchCommandLine::addFlag(const std::string& name, const std::string& help,
                                       bool& given) {
    return declare(app_.add_flag(name, given, help));
}

// CLI11 makes an exclusion mutual, and either option may be the one its error names first. The
// message is therefore stored under both wordings, each built from the same error class that the
// parse throws.
void BatchCommandLine::exclude(CLI::Option* option, CLI::Option* other,
                               const std::string& message) {
    option->excludes(other);
    relationMessages_[CLI::ExcludesError(option->get_name(), other->get_name()).what()] = message;
    relationMessages_[CLI::ExcludesError(other->get_name(), option->get_name()).what()] = message;
}

// Unlike an exclusion, a need holds one way, so one wording is enough.
void BatchCommandLine::need(CLI::Option* option, CLI::Option* needed, const std::string& message) {
    option->needs(needed);
    relationMessages_[CLI::RequiresError(option->get_name(), needed->get_name()).what()] = message;
}

// The first problem found ends the parse, so the order of the steps decides which message a
// command line with several mistakes gets.
BatchParse BatchCommandLine::parse(const std::vector<std::string>& arguments) {
    auto refuse = [](std::string problem) {
        return BatchParse{BatchAction::UsageError, std::move(problem)};
    };
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    // The specific errors are caught before ParseError, their base class, which would otherwise
    // take them all.
    try {
        app_.parse(reversed);
    } catch (const CLI::ValidationError& error) {
        return refuse(error.what()); // the whole message, from the option's reader
    } catch (const CLI::ArgumentMismatch& error) {
        const std::string message = error.what();
        // CLI11 words a missing value with "required", so a message of the form "--count: ...
        // required ..." becomes "--count needs a value".
        if (message.find(" required ") != std::string::npos) {
            return refuse(optionNamed(message) + " needs a value");
        }
        return refuse(message);
    } catch (const CLI::ParseError& error) {
        // Relations not declared through exclude() or need() keep CLI11's own wording.
        auto relation = relationMessages_.find(error.what());
        return refuse(relation != relationMessages_.end() ? relation->second : error.what());
    }
    // Help is answered ahead of unknown or repeated options and the rules, but a value refused by
    // its reader has already returned above.
    if (helpGiven_) {
        return {BatchAction::ShowHelp, {}};
    }
    if (versionGiven_) {
        return {BatchAction::ShowVersion, {}};
    }
    if (const std::vector<std::string> unknown = app_.remaining(); !unknown.empty()) {
        // A stray word without dashes ends up here too.
        return refuse("unknown option " + unknown.front());
    }
    for (const CLI::Option* option : declaredOptions()) {
        // --fit takes any number of files, each one more count.
        if (option->count() > 1 && option->get_expected_max() <= 1) {
            return refuse(option->get_name() + " given twice");
        }
    }
    // Set before the rules run, because they read it. Any fit option turns the mode on, even
    // without --fit, so that the fit rule can object to it.
    options_.fitMode = std::any_of(fitOptions_.begin(), fitOptions_.end(), given);
    // Rules may also finish the record, not just check it, as the fit rule does with the
    // connection.
    for (const std::function<std::string()>& rule : rules_) {
        if (std::string problem = rule(); !problem.empty()) {
            return refuse(problem);
        }
    }
    return {options_.fitMode ? BatchAction::Fit : BatchAction::Run, {}};
}

std::string BatchCommandLine::usageText() const {
    std::string text;
    // Seven characters of "usage: ", 16 of the name and one blank make 24, so continued lines
    // start under the first option.
    const std::string indent(std::string("usage: ").size() + std::string(programName).size() + 1,
                             ' ');
    for (size_t i = 0; i < runSynopsis_.size(); ++i) {
        text +=
            (i == 0 ? std::string("usage: ") + programName + " " : indent) + runSynopsis_[i] + "\n";
    }
    for (size_t i = 0; i < fitSynopsis_.size(); ++i) {
        text +=
            (i == 0 ? std::string("       ") + programName + " " : indent) + fitSynopsis_[i] + "\n";
    }
    return text;
}

std::string BatchCommandLine::helpText() const {
    std::string text = usageText() + "\n" + description;
    for (const Section& section : sections_) {
        text += "\n";
        if (!section.heading.empty()) {
            text += section.heading + "\n";
        }
        for (const CLI::Option* option : section.options) {
            text += helpEntry(*option);
        }
    }
    return text + "\n" + closingNotes;
}

// Returns the first problem, or an empty text when the names can be used.
std::string BatchCommandLine::checkFileNames() const {
    std::vector<const FileOption*> files;
    for (const FileOption& file : files_) {
        if (given(file.option)) {
            // The pointers lead into files_, which does not change during this call.
            files.push_back(&file);
        }
    }
    // Outputs first, as they are declared; then what the run reads.
    std::stable_partition(files.begin(), files.end(),
                          [](const FileOption* file) { return !file->isInput; });
    for (const FileOption* file : files) {
        if (file->outputKind != nullptr) {
            if (std::optional<FileProblem> refused =
                    checkOutputTarget(*file->file, file->outputKind)) {
                return refused->message();
            }
        }
    }
    // Each pair is compared once, pairs of two inputs included. With outputs in front, a clash
    // between an output and an input names the output first.
    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t k = i + 1; k < files.size(); ++k) {
            const std::string& first = *files[i]->file;
            const std::string& second = *files[k]->file;
            // Blank names are left out, so two of them are not reported as the same file.
            if (isBlankName(first) || isBlankName(second) || !sameFile(first, second)) {
                continue;
            }
            return files[i]->option->get_name() + " \"" + printableName(first) + "\" and " +
                   files[k]->option->get_name() + " \"" + printableName(second) +
                   "\" name the same file; each file needs a name of its own";
        }
    }
    return {};
}

} // namespace bypass
