// What the main window remembers between sessions, without a window: the
// settings read and written, and the rule of the recent list files.
#include "mainwindow/remembered_inputs.h"

#include "tests/scratch_folder.h"

#include <QDir>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace bypass {

// Lets GoogleTest print an entry readably. It stands in bypass itself because argument lookup
// would not look into the unnamed namespace below.
void PrintTo(const RecentListEntry& entry, std::ostream* out) {
    *out << entry.path.toStdString() << (entry.available ? "" : " (missing)");
}

namespace {

// Gives a test a scratch folder with a settings file inside it. The folder is made in SetUp and
// removed with its contents in TearDown, so nothing stored by one test reaches the next.
class RememberedSettingsTest : public testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder("bypass_remembered"); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A settings file of the test's own.
    QSettings store() const {
        // The explicit file name and INI format keep the test away from the user's own settings. A
        // QSettings cannot be copied, so it is built directly in the caller's variable, and a
        // further call opens the same file again.
        return QSettings(QString::fromStdString((folder / "settings.ini").string()),
                         QSettings::IniFormat);
    }
    QString file(const std::string& name) const {
        return QString::fromStdString((folder / name).string());
    }

    std::filesystem::path folder;
};

TEST_F(RememberedSettingsTest, NothingStoredGivesNoInputsNoFoldersAndNoRecentLists) {
    QSettings settings = store();
    const RememberedSession session = readRememberedSession(settings);
    // Inputs are optional so that a first start can be told from a session that stored empty
    // fields.
    EXPECT_FALSE(session.inputs.has_value());
    EXPECT_TRUE(session.listFolder.isEmpty());
    EXPECT_TRUE(session.reportFolder.isEmpty());
    EXPECT_TRUE(session.recentLists.isEmpty());
}

TEST_F(RememberedSettingsTest, WhatIsWrittenIsReadBackAsItWas) {
    // The values differ from a fresh window's, so a key that is not written or not read cannot
    // pass by matching a default. The texts hold blanks, an equals sign, a comma, quotes and line
    // breaks, which an INI file has to escape or quote, and "3 pieces" shows that the counts are
    // kept as text.
    RememberedInputs inputs;
    inputs.listFileMode = true;
    inputs.startExponent = 5;
    inputs.endExponent = 10;
    inputs.thousandthPercentStep = true;
    inputs.valueCount = QStringLiteral("12");
    inputs.capsPerValue = QStringLiteral("3 pieces");
    inputs.resistance = QStringLiteral("0.05");
    inputs.listFile = QStringLiteral("/boards/u7/bank list.txt");
    inputs.reportFile = QStringLiteral("/boards/u7/report=1.txt");
    inputs.comments = QStringLiteral("Decoupling for U7\nrev B, \"final\"\n");
    inputs.targetTicked = true;
    inputs.target = QStringLiteral("0.012");
    RememberedSession written;
    written.inputs = inputs;
    written.listFolder = QStringLiteral("/boards/u7");
    written.reportFolder = QStringLiteral("/boards/reports");
    written.recentLists = {QStringLiteral("/boards/u7/bank list.txt"),
                           QStringLiteral("/boards/u8/bank.txt")};
    {
        // The inner block destroys the writing object, which flushes its changes to the file
        // before the next one reads.
        QSettings settings = store();
        writeRememberedSession(settings, written);
    }
    QSettings settings = store();
    EXPECT_EQ(readRememberedSession(settings), written);
}

// An edited or older store: a value out of range or of the wrong kind keeps
// the value a fresh window has; the rest is still taken.
TEST_F(RememberedSettingsTest, AValueOutOfRangeKeepsTheFreshWindowsOne) {
    {
        // One value is a number below the range, one is no number and one is good. They are set by
        // key, past writeRememberedSession, as an edited file would hold them.
        QSettings settings = store();
        settings.setValue("inputs/startExponent", 4);
        settings.setValue("inputs/endExponent", "ten");
        settings.setValue("inputs/valueCount", "7");
    }
    QSettings settings = store();
    const RememberedSession session = readRememberedSession(settings);
    ASSERT_TRUE(session.inputs.has_value());
    // 6 and 9 are the exponents of a fresh window, 1 MHz to 1 GHz. One bad key does not discard
    // the others: valueCount below is still "7".
    EXPECT_EQ(session.inputs->startExponent, 6);
    EXPECT_EQ(session.inputs->endExponent, 9);
    EXPECT_EQ(session.inputs->valueCount, "7");
    EXPECT_FALSE(session.inputs->listFileMode);
}

TEST_F(RememberedSettingsTest, AnEditedRecentListIsReadWithoutDuplicatesAndAtMostEight) {
    QStringList stored;
    for (int i = 1; i <= 10; ++i) {
        stored.push_back(QStringLiteral("/lists/%1.txt").arg(i));
    }
    // The stored list now begins 1, ./1, 2, empty, 3 and has twelve entries. Duplicates and empty
    // names must go before the cut to eight: cutting first would leave just files 1 to 6.
    stored.insert(1, QStringLiteral("/lists/./1.txt"));
    stored.insert(3, QString());
    {
        QSettings settings = store();
        settings.setValue("recentListFiles", stored);
    }
    QSettings settings = store();
    const QStringList expected{"/lists/1.txt", "/lists/2.txt", "/lists/3.txt", "/lists/4.txt",
                               "/lists/5.txt", "/lists/6.txt", "/lists/7.txt", "/lists/8.txt"};
    EXPECT_EQ(readRememberedSession(settings).recentLists, expected);
}

// One row of the rule's table: the list before, the name added and the list expected. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct RecentCase {
    const char* name;
    QStringList before;
    const char* added;
    QStringList after;
};

class RecentListRule : public testing::TestWithParam<RecentCase> {};

TEST_P(RecentListRule, PutsTheFileFirstOnceAndKeepsAtMostEight) {
    const RecentCase& c = GetParam();
    EXPECT_EQ(withRecentList(c.before, QString::fromLatin1(c.added)), c.after);
}

// A list already at the limit, where a new file has to push out the last.
const QStringList eight{"/l/1", "/l/2", "/l/3", "/l/4", "/l/5", "/l/6", "/l/7", "/l/8"};

// Names are compared in their cleaned form, so "/l/x/../b//" is the "/l/b" already listed and
// moves up instead of being added. In a full list a new file drops "/l/8", but choosing "/l/8"
// again frees its own place and drops nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, RecentListRule,
    testing::Values(
        RecentCase{"FirstOfAll", {}, "/l/a", {"/l/a"}},
        RecentCase{"NewOnTop", {"/l/a", "/l/b"}, "/l/c", {"/l/c", "/l/a", "/l/b"}},
        RecentCase{"AgainMovesToTop", {"/l/a", "/l/b", "/l/c"}, "/l/c", {"/l/c", "/l/a", "/l/b"}},
        RecentCase{"SameFileTypedAnotherWay", {"/l/a", "/l/b"}, "/l/x/../b//", {"/l/b", "/l/a"}},
        RecentCase{"NinthDropsTheOldest",
                   eight,
                   "/l/9",
                   {"/l/9", "/l/1", "/l/2", "/l/3", "/l/4", "/l/5", "/l/6", "/l/7"}},
        RecentCase{"AgainWhenFullDropsNothingElse",
                   eight,
                   "/l/8",
                   {"/l/8", "/l/1", "/l/2", "/l/3", "/l/4", "/l/5", "/l/6", "/l/7"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecentListRule, ARelativeNameIsKeptFromTheCurrentFolder) {
    // The entry is stored as an absolute path, so it means the same file when a later session
    // starts in another folder.
    const QStringList recent = withRecentList({}, QStringLiteral("lists/bank.txt"));
    EXPECT_EQ(recent, QStringList{QDir::cleanPath(QDir::currentPath() + "/lists/bank.txt")});
}

TEST(RecentListMenu, AMissingFileIsKeptButCannotBeChosen) {
    // The existence check is passed in, so the test needs no files on disk: here just "/l/gone"
    // counts as missing.
    const std::function<bool(const QString&)> exists = [](const QString& path) {
        return path != QStringLiteral("/l/gone");
    };
    // The missing file keeps its place between the others and is merely marked unavailable.
    const std::vector<RecentListEntry> expected{{"/l/a", true}, {"/l/gone", false}, {"/l/b", true}};
    EXPECT_EQ(recentListEntries({"/l/a", "/l/gone", "/l/b"}, exists), expected);
}

TEST(RecentListMenu, CaptionsAreNumberedWithTheirPathShownAsItIs) {
    // The index counts from 0 and the caption from 1, with "&" making the digit the menu's
    // shortcut key. An ampersand in the path must therefore be doubled to show as one, and a line
    // break is written as a backslash and n to keep the caption on one line.
    EXPECT_EQ(recentListCaption(0, "/l/bank.txt"), QDir::toNativeSeparators("&1 /l/bank.txt"));
    EXPECT_EQ(recentListCaption(7, "/l/R&D.txt"), QDir::toNativeSeparators("&8 /l/R&&D.txt"));
    EXPECT_EQ(recentListCaption(2, QStringLiteral("/l/a\nb")),
              QDir::toNativeSeparators("&3 /l/a\\nb"));
}

TEST(RememberedFolders, AreTheFoldersHoldingTheFiles) {
    EXPECT_EQ(folderOf(QStringLiteral("/boards/u7/list.txt")), "/boards/u7");
    // No file gives an empty folder, not "." for the current one.
    EXPECT_EQ(folderOf(QString()), "");
}

} // namespace
} // namespace bypass
