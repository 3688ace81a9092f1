/*
 * Moves a remembered session between a QSettings store and plain structs, and works out the paths,
 * order and captions of the recent list files. Reading takes each input through a helper that
 * falls back to the value in a default RememberedInputs, and writing uses the same key names, so a
 * key renamed on one side must be renamed on the other. The functions keep no state of their own;
 * the caller passes settings with no group open.
 */
#include "mainwindow/remembered_inputs.h"

#include "engine/files/file_problem.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace bypass {

namespace {

const QString inputsGroup = QStringLiteral("inputs");
const QString foldersGroup = QStringLiteral("folders");
const QString recentListsKey = QStringLiteral("recentListFiles");

// Only a missing key gives the fallback. A text stored as empty is still valid and comes back
// empty, so a field the user cleared stays cleared.
QString text(const QSettings& settings, const QString& key, const QString& otherwise) {
    const QVariant value = settings.value(key);
    return value.isValid() ? value.toString() : otherwise;
}

bool flag(const QSettings& settings, const QString& key, bool otherwise) {
    const QVariant value = settings.value(key);
    return value.isValid() ? value.toBool() : otherwise;
}

// A stored exponent is taken only where the window has an option for it.
int exponent(const QSettings& settings, const QString& key, int lowest, int highest,
             int otherwise) {
    // The flag stays false for a missing key as well as for text that is no number, so both end at
    // the fallback. With the start range 5 to 8, a stored 12 gives 6.
    bool isNumber = false;
    const int value = settings.value(key).toInt(&isNumber);
    return isNumber && value >= lowest && value <= highest ? value : otherwise;
}

} // namespace

std::unique_ptr<QSettings> openRememberedSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("bypasscalc"), QStringLiteral("bypasscalc"));
}

RememberedSession readRememberedSession(QSettings& settings) {
    RememberedSession session;
    if (settings.childGroups().contains(inputsGroup)) {
        settings.beginGroup(inputsGroup);
        const RememberedInputs fresh;
        RememberedInputs inputs;
        inputs.listFileMode = flag(settings, QStringLiteral("listFileMode"), fresh.listFileMode);
        // The bounds here and for the end exponent match the option tables in the window's wiring.
        // An option added there needs its bound widened here, or its stored value is dropped at
        // the next start.
        inputs.startExponent =
            exponent(settings, QStringLiteral("startExponent"), 5, 8, fresh.startExponent);
        inputs.endExponent =
            exponent(settings, QStringLiteral("endExponent"), 7, 10, fresh.endExponent);
        inputs.thousandthPercentStep =
            flag(settings, QStringLiteral("thousandthPercentStep"), fresh.thousandthPercentStep);
        inputs.valueCount = text(settings, QStringLiteral("valueCount"), fresh.valueCount);
        inputs.capsPerValue = text(settings, QStringLiteral("capsPerValue"), fresh.capsPerValue);
        inputs.resistance = text(settings, QStringLiteral("resistance"), fresh.resistance);
        inputs.listFile = text(settings, QStringLiteral("listFile"), fresh.listFile);
        inputs.reportFile = text(settings, QStringLiteral("reportFile"), fresh.reportFile);
        inputs.comments = text(settings, QStringLiteral("comments"), fresh.comments);
        inputs.targetTicked = flag(settings, QStringLiteral("targetTicked"), fresh.targetTicked);
        inputs.target = text(settings, QStringLiteral("target"), fresh.target);
        // Closed before the other keys are read: they lie outside this group and would otherwise
        // be looked up beneath it.
        settings.endGroup();
        session.inputs = inputs;
    }
    session.listFolder = text(settings, foldersGroup + QStringLiteral("/listFile"), QString());
    session.reportFolder = text(settings, foldersGroup + QStringLiteral("/report"), QString());
    // Read through the same rule as they are added by: an edited store cannot
    // give the menu duplicates or more entries than it holds.
    QStringList recent;
    const QStringList stored = settings.value(recentListsKey).toStringList();
    // Walked from the oldest entry, because each call puts its file in front. A stored A, B, A
    // grows as A, then B A, then A B, so the most recent place of A is the one that counts.
    for (auto file = stored.crbegin(); file != stored.crend(); ++file) {
        if (!file->isEmpty()) {
            recent = withRecentList(recent, *file);
        }
    }
    session.recentLists = recent;
    return session;
}

void writeRememberedSession(QSettings& settings, const RememberedSession& session) {
    if (session.inputs) {
        const RememberedInputs& inputs = *session.inputs;
        settings.beginGroup(inputsGroup);
        settings.setValue(QStringLiteral("listFileMode"), inputs.listFileMode);
        settings.setValue(QStringLiteral("startExponent"), inputs.startExponent);
        settings.setValue(QStringLiteral("endExponent"), inputs.endExponent);
        settings.setValue(QStringLiteral("thousandthPercentStep"), inputs.thousandthPercentStep);
        settings.setValue(QStringLiteral("valueCount"), inputs.valueCount);
        settings.setValue(QStringLiteral("capsPerValue"), inputs.capsPerValue);
        settings.setValue(QStringLiteral("resistance"), inputs.resistance);
        settings.setValue(QStringLiteral("listFile"), inputs.listFile);
        settings.setValue(QStringLiteral("reportFile"), inputs.reportFile);
        settings.setValue(QStringLiteral("comments"), inputs.comments);
        settings.setValue(QStringLiteral("targetTicked"), inputs.targetTicked);
        settings.setValue(QStringLiteral("target"), inputs.target);
        settings.endGroup();
    }
    settings.setValue(foldersGroup + QStringLiteral("/listFile"), session.listFolder);
    settings.setValue(foldersGroup + QStringLiteral("/report"), session.reportFolder);
    settings.setValue(recentListsKey, session.recentLists);
    settings.sync();
}

QString cleanAbsolutePath(const QString& listFile) {
    // Works on the text of the path alone: "." and ".." are folded and a relative name is taken
    // from the current folder, but links are not followed, so a link and its target remain two
    // entries.
    return QDir::cleanPath(QFileInfo(listFile).absoluteFilePath());
}

QStringList withRecentList(const QStringList& recent, const QString& listFile) {
    const QString added = cleanAbsolutePath(listFile);
    QStringList updated{added};
    for (const QString& earlier : recent) {
        // The new file already holds one place. With eight other files stored, the first seven are
        // kept and the eighth falls out; if the new file was among the eight, the other seven all
        // stay.
        if (updated.size() == recentListLimit) {
            break;
        }
        if (cleanAbsolutePath(earlier) != added) {
            updated.push_back(earlier);
        }
    }
    return updated;
}

QString folderOf(const QString& filePath) {
    if (filePath.isEmpty()) {
        return QString();
    }
    // The last part of the path is dropped whatever it names, so a folder given without a closing
    // slash yields its parent: "/data/lists" gives "/data".
    return QDir::cleanPath(QFileInfo(filePath).absolutePath());
}

std::vector<RecentListEntry> recentListEntries(const QStringList& recent,
                                               const FileExists& exists) {
    std::vector<RecentListEntry> entries;
    for (const QString& path : recent) {
        entries.push_back({path, exists(path)});
    }
    return entries;
}

QString recentListCaption(int index, const QString& path) {
    QString shown =
        QString::fromStdString(printableName(QDir::toNativeSeparators(path).toStdString()));
    // Doubled before the number is put in front, so the mnemonic's own ampersand stays single:
    // index 0 with "/a/R&C.txt" gives "&1 /a/R&&C.txt" where the separator is a slash.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The path goes in last, so a "%1" within it is not taken for a place to fill.
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

} // namespace bypass
