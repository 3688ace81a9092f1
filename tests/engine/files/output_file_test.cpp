/*
 * Checks, in a real scratch folder, that an output file reaches its target whole or not at all.
 * One table feeds bad targets to both the early check and create itself, which have to give the
 * same message and leave the folder as it was. The writing tests run once per kind of temporary
 * and go through create and write to commit, discard or destruction, while the sorted list of
 * names in the folder shows any stray temporary. One of them ends a child process by signals in
 * the middle of writing. The last table compares spellings of a path.
 */
#include "engine/files/output_file.h"

#include "tests/child_process.h"
#include "tests/file_problem_text.h"
#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

namespace bypass {
namespace {

namespace fs = std::filesystem;

// Gives a test its scratch folder from SetUp to TearDown; the helpers below work on that folder,
// so they can't be used before SetUp has run.
class OutputFileTest : public testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder("bypass_output"); }
    void TearDown() override {
        // The calls that take an error_code report through it instead of throwing, so a folder
        // that a test has lost or locked can't break the clean-up. Owner rights come back first,
        // since remove_all has to list the folder and delete in it.
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // Every name in the folder, hidden ones included.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(folder)) {
            all.push_back(entry.path().filename().string());
        }
        // The iterator's order is unspecified. Sorting makes whole lists comparable and puts a
        // hidden name first, because '.' comes before the letters and digits.
        std::sort(all.begin(), all.end());
        return all;
    }

    // Whether the folder's file system gives files without a name (O_TMPFILE).
    bool anonymousFilesWork() const {
        // O_TMPFILE takes the folder instead of a file name and needs write access in the flags.
        // Any failure counts as no support; on success the file has no name, so closing it is
        // enough to remove it.
        const int file = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (file < 0) {
            return false;
        }
        ::close(file);
        return true;
    }

    fs::path folder;
};

// What is already there under the target's name, and the message's reason.
struct RefusedTarget {
    const char* name;
    // Runs inside the test with that test's own folder, and first puts there whatever the row is
    // about.
    std::function<std::string(const fs::path& folder)> make; // returns the target
    // With a null reason the test expects "the name is empty".
    const char* reason;
    bool needsRoot = false;
    // Root passes the permission checks, so a row that expects "Permission denied" means something
    // only for other users.
    bool needsNonRoot = false;
};

// bind creates the socket's node in the file system and close doesn't remove it, so the target
// stays behind for the test. The path has to fit sun_path: snprintf would cut a longer one, and
// the node would then get another name than the one returned.
std::string makeSocket(const fs::path& file) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", file.c_str());
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(s);
    return file.string();
}

// A last name of blanks counts as empty even inside a folder, as "OnlyBlanks" shows. "NextLine"
// holds U+0085, a control character that takes two bytes in UTF-8. "NameTooLong" has 256
// characters, one over the usual limit of 255. Reasons such as "Not a directory" are the system's
// own wording for an error number; those that begin with "it is" tell what kind of node was found.
const RefusedTarget refusedTargets[] = {
    {"Empty", [](const fs::path&) { return std::string(); }, "the name is empty"},
    {"OnlyBlanks", [](const fs::path& f) { return (f / "  \t ").string(); }, nullptr},
    {"Blanks", [](const fs::path&) { return std::string("   "); }, "the name is empty"},
    {"Newline", [](const fs::path& f) { return (f / "a\nb.txt").string(); },
     "the name holds a control character"},
    {"Escape", [](const fs::path& f) { return (f / "a\x1b[2Jb").string(); },
     "the name holds a control character"},
    {"Delete", [](const fs::path& f) { return (f / "a\x7f").string(); },
     "the name holds a control character"},
    {"NextLine", [](const fs::path& f) { return (f / "a\xc2\x85z").string(); },
     "the name holds a control character"},
    {"Directory",
     [](const fs::path& f) {
         fs::create_directory(f / "d");
         return (f / "d").string();
     },
     "it is a directory, not a regular file"},
    {"TrailingSlash", [](const fs::path& f) { return (f / "new/").string(); }, "Is a directory"},
    {"Fifo",
     [](const fs::path& f) {
         ::mkfifo((f / "p").c_str(), 0600);
         return (f / "p").string();
     },
     "it is a FIFO, not a regular file"},
    {"Socket", [](const fs::path& f) { return makeSocket(f / "s"); },
     "it is a socket, not a regular file"},
    {"CharacterDevice",
     [](const fs::path& f) {
         ::mknod((f / "null").c_str(), S_IFCHR | 0666, makedev(1, 3));
         return (f / "null").string();
     },
     "it is a character device, not a regular file", true},
    {"BlockDevice",
     [](const fs::path& f) {
         ::mknod((f / "disk").c_str(), S_IFBLK | 0600, makedev(7, 0));
         return (f / "disk").string();
     },
     "it is a block device, not a regular file", true},
    {"LinkToFifo",
     [](const fs::path& f) {
         ::mkfifo((f / "p").c_str(), 0600);
         fs::create_symlink(f / "p", f / "link");
         return (f / "link").string();
     },
     "it is a symbolic link to a FIFO, not to a regular file"},
    {"LinkToDirectory",
     [](const fs::path& f) {
         fs::create_directory(f / "d");
         // A relative link text is resolved from the folder that holds the link, so "d" means the
         // directory made just above.
         fs::create_symlink("d", f / "link");
         return (f / "link").string();
     },
     "it is a symbolic link to a directory, not to a regular file"},
    {"DanglingLink",
     [](const fs::path& f) {
         // nowhere.txt is not made: opening the link to create a file would make it appear, and
         // the list of names would show it.
         fs::create_symlink(f / "nowhere.txt", f / "link");
         return (f / "link").string();
     },
     "it is a symbolic link to a file that does not exist"},
    {"MissingFolder", [](const fs::path& f) { return (f / "absent" / "r.txt").string(); },
     "No such file or directory"},
    {"FileAsFolder",
     [](const fs::path& f) {
         writeFile(f / "plain", "x");
         return (f / "plain" / "r.txt").string();
     },
     "Not a directory"},
    {"NameTooLong", [](const fs::path& f) { return (f / std::string(256, 'n')).string(); },
     "File name too long"},
    {"ReadOnlyFolder",
     [](const fs::path& f) {
         fs::create_directory(f / "ro");
         // Read and search rights without write: paths through the folder can be looked up, but no
         // name can be added to it.
         fs::permissions(f / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return (f / "ro" / "r.txt").string();
     },
     "Permission denied", false, true},
    {"ReadOnlyFile",
     [](const fs::path& f) {
         writeFile(f / "ro.txt", "keep");
         // Renaming a new file over this one would need write permission on the folder only, so
         // the refusal has to come from looking at the file's own permissions.
         fs::permissions(f / "ro.txt", fs::perms::owner_read);
         return (f / "ro.txt").string();
     },
     "Permission denied", false, true},
};

class RefusedTargets : public OutputFileTest, public testing::WithParamInterface<RefusedTarget> {};

// Expects one message from three ways in: checkOutputTarget, and create with either kind of
// temporary. The state is recorded after make has set the scene, so a difference at the end comes
// from the calls under test.
TEST_P(RefusedTargets, AreRefusedBeforeAnythingIsCreated) {
    const RefusedTarget& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0) {
        GTEST_SKIP() << "making a device node needs root";
    }
    if (c.needsNonRoot && ::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    const std::string target = c.make(folder);
    const std::vector<std::string> before = names();
    struct stat statusBefore {};
    // lstat looks at a link itself, so a link that was replaced would be noticed even if the file
    // behind it is unchanged. Where the target doesn't exist the call fails, and the comparison at
    // the end is left out.
    const bool existed = ::lstat(target.c_str(), &statusBefore) == 0;

    const char* reason = c.reason != nullptr ? c.reason : "the name is empty";
    const std::string expected =
        "Cannot create picture \"" + printableName(target) + "\": " + reason;
    EXPECT_EQ(messageOf(checkOutputTarget(target, "picture")), expected);
    for (auto temporary :
         {OutputFile::Temporary::AnonymousWherePossible, OutputFile::Temporary::Named}) {
        OutputFile file("picture", temporary);
        EXPECT_EQ(messageOf(file.create(target)), expected);
        EXPECT_FALSE(file.isOpen());
    }
    EXPECT_EQ(names(), before) << "nothing created, hidden files included";
    struct stat statusAfter {};
    if (existed) {
        ASSERT_EQ(::lstat(target.c_str(), &statusAfter), 0);
        // A file put in the old one's place under the same name doesn't show in the list of names,
        // but it normally has another inode number.
        EXPECT_EQ(statusAfter.st_ino, statusBefore.st_ino) << "the file is still the same";
        EXPECT_EQ(statusAfter.st_mode, statusBefore.st_mode);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedTargets, testing::ValuesIn(refusedTargets),
                         [](const testing::TestParamInfo<RefusedTarget>& info) {
                             // This becomes part of the test's name, so each row needs a unique
                             // one made of letters, digits or underscores.
                             return info.param.name;
                         });

TEST(OutputFileNames, ControlCharactersAreShownEscaped) {
    // Line feed, tab and carriage return get their short escapes, the bytes 01 and 7F get two
    // capital hex digits, and C2 85 is shown as the one character U+0085. The final C3 A9 is a
    // printable letter and passes unchanged.
    EXPECT_EQ(printableName("a\nb\tc\r\x01\x7f\xc2\x85\xc3\xa9"),
              "a\\nb\\tc\\r\\x01\\x7F\\u0085\xc3\xa9");
    EXPECT_TRUE(isBlankName(""));
    EXPECT_TRUE(isBlankName(" \t "));
    EXPECT_FALSE(isBlankName(" a "));
    EXPECT_FALSE(holdsControlCharacter("r\xc3\xa9sum\xc3\xa9 (2).txt"));
}

class EveryTemporary : public OutputFileTest,
                       public testing::WithParamInterface<OutputFile::Temporary> {
  protected:
    // The base SetUp comes first because anonymousFilesWork opens a file in the folder. Without
    // the skip, the tests would expect an anonymous temporary where the file system can't give
    // one. Skipping here leaves out the test body, while TearDown still removes the folder.
    void SetUp() override {
        OutputFileTest::SetUp();
        if (GetParam() == OutputFile::Temporary::AnonymousWherePossible && !anonymousFilesWork()) {
            GTEST_SKIP() << "the file system of " << folder << " has no O_TMPFILE";
        }
    }
    bool anonymous() const { return GetParam() == OutputFile::Temporary::AnonymousWherePossible; }
};

TEST_P(EveryTemporary, TheTargetChangesOnlyAtCommitAndKeepsItsPermissions) {
    writeFile(folder / "r.txt", "earlier");
    // Rights for the owner only, so that a replacement made with wider default rights would show
    // at the end.
    fs::permissions(folder / "r.txt", fs::perms::owner_read | fs::perms::owner_write);
    OutputFile file("report file", GetParam());
    ASSERT_EQ(messageOf(file.create(path("r.txt"))), "");
    EXPECT_EQ(file.isAnonymous(), anonymous());
    file.write("new ");
    file.write(std::string(100000, 'x')); // past the buffer
    file.write(" end");
    EXPECT_EQ(readFile(path("r.txt")), "earlier");
    std::vector<std::string> during = names();
    if (anonymous()) {
        EXPECT_EQ(during, std::vector<std::string>{"r.txt"}) << "the temporary has no name";
    } else {
        // The target and the temporary beside it. The hidden name sorts first, and its first 7
        // characters are a dot, the target's name and another dot.
        ASSERT_EQ(during.size(), 2u);
        EXPECT_EQ(during[0].substr(0, 7), ".r.txt.");
    }
    ASSERT_EQ(messageOf(file.commit()), "");
    EXPECT_FALSE(file.isOpen());
    // The short pieces around the long one have to come out in order, so commit must also write
    // whatever is still in the buffer.
    EXPECT_EQ(readFile(path("r.txt")), "new " + std::string(100000, 'x') + " end");
    EXPECT_EQ(names(), std::vector<std::string>{"r.txt"});
    EXPECT_EQ(fs::status(folder / "r.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

// Here there is no earlier file to keep or replace: the name has to stay free until commit and is
// then the only one in the folder.
TEST_P(EveryTemporary, ANewFileAppearsOnlyAtCommit) {
    OutputFile file("report file", GetParam());
    ASSERT_EQ(messageOf(file.create(path("new.txt"))), "");
    file.write("text");
    EXPECT_FALSE(fs::exists(folder / "new.txt"));
    ASSERT_EQ(messageOf(file.commit()), "");
    EXPECT_EQ(readFile(path("new.txt")), "text");
    EXPECT_EQ(names(), std::vector<std::string>{"new.txt"});
}

// Moving the new file onto the given name would replace the link itself, so the file has to go to
// the place the link leads to.
TEST_P(EveryTemporary, ASymbolicLinkStaysALinkAndItsFileIsReplaced) {
    fs::create_directory(folder / "real");
    writeFile(folder / "real" / "r.txt", "earlier");
    fs::create_symlink("real/r.txt", folder / "link.txt");
    OutputFile file("report file", GetParam());
    ASSERT_EQ(messageOf(file.create(path("link.txt"))), "");
    file.write("through the link");
    ASSERT_EQ(messageOf(file.commit()), "");
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    // Still the relative text the link was made with, so it wasn't made anew with a resolved path.
    EXPECT_EQ(fs::read_symlink(folder / "link.txt"), "real/r.txt");
    EXPECT_EQ(readFile(path("real/r.txt")), "through the link");
    EXPECT_EQ(names(), (std::vector<std::string>{"link.txt", "real"}));
}

// Covers two endings without a commit: an explicit discard, and destruction after a move. The
// inner block ends the objects' lives, so the checks behind it see what the destructors left.
TEST_P(EveryTemporary, DiscardedOrDroppedFilesLeaveNothing) {
    writeFile(folder / "r.txt", "earlier");
    {
        OutputFile file("report file", GetParam());
        ASSERT_EQ(messageOf(file.create(path("r.txt"))), "");
        file.write("half");
        file.discard();
        EXPECT_FALSE(file.isOpen());
        OutputFile dropped("report file", GetParam());
        ASSERT_EQ(messageOf(dropped.create(path("other.txt"))), "");
        dropped.write("half");
        // After the move one object alone holds the temporary. The source has to report itself
        // closed, and the text written so far must not reach other.txt when the new owner is
        // destroyed.
        OutputFile moved = std::move(dropped);
        EXPECT_FALSE(dropped.isOpen());
        EXPECT_TRUE(moved.isOpen());
    }
    EXPECT_EQ(readFile(path("r.txt")), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"r.txt"});
}

TEST_P(EveryTemporary, TheLongestNameTheFileSystemTakesWorks) {
    // 255 is the usual limit for a single name. A temporary named with a dot, the whole target
    // name, a dot and more would go over it, so a named temporary needs a shortened name here.
    const std::string longest(255, 'r');
    writeFile(folder / longest, "earlier");
    OutputFile file("report file", GetParam());
    ASSERT_EQ(messageOf(file.create(path(longest))), "");
    file.write("replaced");
    for (const std::string& name : names()) {
        EXPECT_LE(name.size(), 255u);
    }
    ASSERT_EQ(messageOf(file.commit()), "");
    EXPECT_EQ(readFile(path(longest)), "replaced");
    EXPECT_EQ(names(), std::vector<std::string>{longest});
}

// An open file outlives the removal of its folder, so the loss shows only when commit has to put
// the result in place. The failed commit still closes the file.
TEST_P(EveryTemporary, AFailingCommitNamesTheReasonAndLeavesNothing) {
    fs::create_directory(folder / "out");
    OutputFile file("report file", GetParam());
    ASSERT_EQ(messageOf(file.create(path("out/r.txt"))), "");
    file.write("text");
    fs::remove_all(folder / "out"); // the folder goes away while the file is written
    EXPECT_EQ(messageOf(file.commit()),
              "Cannot write report file \"" + path("out/r.txt") + "\": No such file or directory");
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(names().empty());
}

// The name was free when create looked, so only a second look during commit can find the FIFO.
// Although that commit fails, the temporary has to be gone afterwards.
TEST_P(EveryTemporary, ATargetTurnedIntoAFifoMeanwhileIsNotReplaced) {
    OutputFile file("report file", GetParam());
    ASSERT_EQ(messageOf(file.create(path("r.txt"))), "");
    file.write("text");
    ASSERT_EQ(::mkfifo(path("r.txt").c_str(), 0600), 0);
    EXPECT_EQ(messageOf(file.commit()), "Cannot write report file \"" + path("r.txt") +
                                            "\": it is now a FIFO, not a regular file");
    EXPECT_TRUE(fs::is_fifo(folder / "r.txt"));
    EXPECT_EQ(names(), std::vector<std::string>{"r.txt"});
}

// A program ended by a signal while it writes leaves the earlier file as it
// was and no temporary behind, and still dies of that signal.
TEST_P(EveryTemporary, ASignalLeavesTheEarlierFileAndNoTemporary) {
    // SIGKILL can't be caught, so no handler can tidy up. An anonymous temporary still vanishes,
    // because the kernel frees a file without a name once its last descriptor is closed.
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(signalNumber));
        if (signalNumber == SIGKILL && !anonymous()) {
            continue; // nothing can remove a named temporary after SIGKILL
        }
        writeFile(folder / "r.txt", "earlier");
        ChildProcess child({OUTPUT_FILE_CHILD, path("r.txt"), anonymous() ? "anonymous" : "named"});
        ASSERT_TRUE(child.started());
        // Waiting for this line makes sure that the signal arrives after the child has written.
        // Sent sooner, it could find no temporary at all and the test would prove nothing.
        const std::string ready = child.waitForLine("ready", std::chrono::seconds(30));
        ASSERT_EQ(ready, anonymous() ? "ready anonymous" : "ready named");
        if (!anonymous()) {
            ASSERT_EQ(names().size(), 2u) << "the named temporary exists while it is written";
        }
        const int status = child.endWith(signalNumber);
        // The wait status tells death by a signal from an ordinary exit. A child that caught the
        // signal, tidied up and then exited with a code would fail here.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_EQ(readFile(path("r.txt")), "earlier");
        EXPECT_EQ(names(), std::vector<std::string>{"r.txt"});
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EveryTemporary,
                         testing::Values(OutputFile::Temporary::AnonymousWherePossible,
                                         OutputFile::Temporary::Named),
                         [](const testing::TestParamInfo<OutputFile::Temporary>& info) {
                             return info.param == OutputFile::Temporary::Named ? "Named"
                                                                               : "Anonymous";
                         });

// Both names are relative to the scratch folder.
struct SameFileCase {
    const char* name;
    const char* first;
    const char* second;
    bool same;
};

class SameFile : public OutputFileTest, public testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFile, SeesThroughLinksAndSpellings) {
    writeFile(folder / "a.txt", "a");
    writeFile(folder / "b.txt", "b");
    fs::create_hard_link(folder / "a.txt", folder / "hard.txt");
    fs::create_symlink("a.txt", folder / "soft.txt");
    fs::create_directory(folder / "sub");
    // A link to the folder that holds it, so here/a.txt leads back to a.txt.
    fs::create_directory_symlink(".", folder / "here");
    const SameFileCase& c = GetParam();
    // Both orders are tried, since the answer must not depend on which name comes first.
    EXPECT_EQ(sameFile(path(c.first), path(c.second)), c.same);
    EXPECT_EQ(sameFile(path(c.second), path(c.first)), c.same);
}

// A hard link can be recognised only by the identity of the file, as its path resolves to a
// different name. Where new.txt appears there is no such file to look at, so the folder and the
// last name have to decide: here/new.txt and new.txt are the same place, new.txt and other.txt are
// not.
INSTANTIATE_TEST_SUITE_P(
    Table, SameFile,
    testing::Values(SameFileCase{"Itself", "a.txt", "a.txt", true},
                    SameFileCase{"OtherFile", "a.txt", "b.txt", false},
                    SameFileCase{"DotFolder", "a.txt", "./a.txt", true},
                    SameFileCase{"UpAndBack", "a.txt", "sub/../a.txt", true},
                    SameFileCase{"HardLink", "a.txt", "hard.txt", true},
                    SameFileCase{"SymbolicLink", "soft.txt", "a.txt", true},
                    SameFileCase{"LinkedFolder", "here/a.txt", "a.txt", true},
                    SameFileCase{"NotYetThere", "new.txt", "./new.txt", true},
                    SameFileCase{"NotYetThereLinkedFolder", "here/new.txt", "new.txt", true},
                    SameFileCase{"TwoNewNames", "new.txt", "other.txt", false},
                    SameFileCase{"NewAndExisting", "new.txt", "a.txt", false}),
    [](const testing::TestParamInfo<SameFileCase>& info) { return info.param.name; });

} // namespace
} // namespace bypass
