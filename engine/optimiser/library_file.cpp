/*
 * Reads a capacitor list file into memory and turns chosen counts back into list text.
 * readLibraryFile keeps the raw lines, fills the bank from those same lines and records in
 * entryLines which line holds each entry. libraryWithCounts uses that index to rewrite only the
 * counts, while chosenListLines formats new lines from the bank's values for the parts in use.
 */
#include "engine/optimiser/library_file.h"

#include "engine/files/file_problem.h"
#include "engine/files/list_file.h"
#include "engine/files/list_line.h"

namespace bypass {

// The whole file read once, line by line; then its entries read from those
// lines.
std::optional<std::string> readLibraryFile(const std::string& path, LibraryFile& library) {
    ListFileOpen open = openListFile(path);
    if (open.problem) {
        return open.problem->message();
    }
    std::string text, line;
    size_t bytes = 0;
    while (open.file->nextLine(line)) {
        bytes += line.size() + 1;
        if (bytes > listCommentLimit + static_cast<size_t>(bankSlots + 1) * listLineLimit) {
            return FileProblem{"Error in input file", path, open.file->lineNumber(),
                               "the file is too large for a list file"}
                .message();
        }
        // Lines are appended without clearing, so library must come in fresh; a later failure
        // leaves those read so far in it.
        library.lines.push_back(line);
        text += line;
        text += '\n';
    }
    if (!open.file->problem().empty()) {
        return FileProblem{"Error in input file", path, open.file->problemLine(),
                           open.file->problem()}
            .message();
    }
    ListFileReader reader(text);
    std::string comments;
    if (!readListComments(reader, comments)) {
        return FileProblem{"Error in input file", path, reader.problemLine(),
                           reader.problem().empty() ? "no 'startdata' line" : reader.problem()}
            .message();
    }
    const size_t firstData = static_cast<size_t>(reader.lineNumber());
    const ListEntries entries = readListEntries(reader, *library.bank);
    if (!entries.error.empty()) {
        return FileProblem{"Error in input file", path, entries.errorLine, entries.error}.message();
    }
    library.valueCount = entries.valueCount;
    for (size_t i = firstData; i < library.lines.size(); ++i) {
        if (library.lines[i].find_first_not_of(" \t") != std::string::npos) {
            library.entryLines.push_back(i);
        }
    }
    return std::nullopt;
}

std::string libraryWithCounts(const LibraryFile& library, const std::vector<int>& counts) {
    std::vector<std::string> lines = library.lines;
    for (size_t e = 0; e < library.entryLines.size() && e < counts.size(); ++e) {
        std::string& line = lines[library.entryLines[e]];
        const size_t comma = line.find(',');
        // Only the text before the first comma changes: "10,0.1,2" with a count of 3 becomes
        // "3,0.1,2". An entry line without a comma would make substr throw.
        line = std::to_string(counts[e]) + line.substr(comma);
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

std::vector<std::string> chosenListLines(const CapacitorBank& library,
                                         const std::vector<int>& counts) {
    std::vector<std::string> lines;
    for (size_t e = 0; e < counts.size(); ++e) {
        if (counts[e] == 0) {
            continue;
        }
        // Entries count from 0 but the bank's slots from 1.
        const auto slot = e + 1;
        std::string notes = library.notes[slot];
        // Notes of spaces alone come out empty, since find_first_not_of then gives npos and erase
        // removes everything.
        notes.erase(0, notes.find_first_not_of(' '));
        lines.push_back(formatListLine({static_cast<double>(counts[e]), library.capacitance[slot],
                                        library.inductance[slot], library.resistance[slot], notes})
                            .text);
    }
    return lines;
}

} // namespace bypass
