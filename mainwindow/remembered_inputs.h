// What the main window remembers from one session to the next, through the
// desktop's settings store: the inputs as they were last left, the folders of
// the last list file and report, and the list files of the latest runs. A
// start with nothing stored opens the window as it always opens.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

namespace bypass {

// The inputs of the main window as typed and chosen, texts as they stand.
struct RememberedInputs {
    bool listFileMode = false; // "Input Values From File"
    int startExponent = 6;     // 10^5 .. 10^8
    int endExponent = 9;       // 10^7 .. 10^10
    bool thousandthPercentStep = false;
    QString valueCount;   // Number of Capacitor Values
    QString capsPerValue; // Number of Caps of Each Value
    QString resistance;   // Value for R (Ohms); in file mode the number of values read
    QString listFile;
    QString reportFile;
    QString comments;
    bool targetTicked = false;
    QString target;

    bool operator==(const RememberedInputs&) const = default;
};

struct RememberedSession {
    std::optional<RememberedInputs> inputs; // none: nothing was stored yet
    QString listFolder;                     // where the last list file was; empty: none
    QString reportFolder;                   // where the last report went; empty: none
    QStringList recentLists;                // most recent first, absolute paths

    bool operator==(const RememberedSession&) const = default;
};

// The most recent list files the File menu offers.
inline constexpr int recentListLimit = 8;

// The store of this program's settings in the user's settings (tests point
// QSettings::setPath elsewhere).
std::unique_ptr<QSettings> openRememberedSettings();

// What is stored. An entry that is missing or out of range keeps the value a
// fresh window has; nothing stored at all gives no inputs.
RememberedSession readRememberedSession(QSettings& settings);
void writeRememberedSession(QSettings& settings, const RememberedSession& session);

// The recent list files with listFile put first: an earlier entry for the same
// file is taken out, and the oldest ones beyond the limit are dropped.
QStringList withRecentList(const QStringList& recent, const QString& listFile);

// A file's name as the recent list keeps it: absolute and clean, so the same
// file typed two ways is one entry.
QString cleanAbsolutePath(const QString& file);

// The folder that holds a file: empty for an empty name.
QString folderOf(const QString& filePath);

// The recent list files as the menu shows them: a file that no longer exists
// is kept, but cannot be chosen.
struct RecentListEntry {
    QString path;
    bool available = true;

    bool operator==(const RecentListEntry&) const = default;
};
using FileExists = std::function<bool(const QString& path)>;
std::vector<RecentListEntry> recentListEntries(const QStringList& recent, const FileExists& exists);

// The caption of the menu item for the entry at index (from 0): "&1 " and the
// path, control characters escaped and ampersands doubled so none is taken
// for a mnemonic.
QString recentListCaption(int index, const QString& path);

} // namespace bypass
