// The file service under faults and odd files: special files are never opened or replaced, a
// save keeps set-id bits and hard links, a save killed at any step loses nothing and leaves
// nothing behind for long, and rescue files go beside the file or to the state directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_files.hpp"
#include "host/unique_fd.hpp"
#include "support/temp_tree.hpp"

namespace talvek::host {
namespace {

namespace fs = std::filesystem;
using platform::DosError;
using platform::OpenMode;
using Step = HostFileSystem::CommitStep;

// The span points into the text's own storage and copies nothing, so the text must outlive the
// call that takes the span. The string literals and parameters passed here do.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Thrown by the step hook: the save stops where it is, as a kill would stop it.
struct Killed {};

// Each test gets its own tree, with "c" as the root of the service's drive and "state" for rescue
// files. Tests act through files_ with DOS names such as PROG.C, then look at the result with host
// names such as prog.c through the standard library, so the service never vouches for its own
// work.
class SaveFaults : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(top_ / "c");
        fs::create_directory(top_ / "state");
        files_ = std::make_unique<HostFileSystem>(top_ / "c");
        // Keeps the rescue files that cannot go beside their file inside the tree. The test of the
        // default state directory builds its own service without this call.
        files_->set_rescue_directory(top_ / "state");
    }
    void TearDown() override {
        files_.reset();
    }

    fs::path host(const std::string& relative) const { return top_ / "c" / relative; }
    // An existing file is truncated rather than replaced, so its hard links stay joined. The
    // temporary stream closes at the end of the statement, so the bytes are there for the next
    // line.
    void write(const std::string& relative, std::string_view bytes) const {
        std::ofstream(host(relative), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, just like an empty file. The tests
    // therefore compare with text that is not empty, or check existence separately.
    static std::string read_path(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::string contents(const std::string& relative) const { return read_path(host(relative)); }
    // Directory order is unspecified, so the names are sorted by bytes to be compared with literal
    // lists. Dot files are included, which is how a temporary left by a save shows up.
    std::vector<std::string> names(const fs::path& dir) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    std::vector<std::string> host_names() const { return names(top_ / "c"); }
    // Runs a whole save: create the replacement, write it, commit it. An error from the first or
    // last step is returned for the caller to judge, while a failed write fails the test at once.
    // An empty backup name asks for no backup.
    DosError save(std::string_view path, std::string_view text, std::string_view backup = "") {
        auto handle = files_->create_replacement(path);
        if (!handle) return handle.error();
        auto put = files_->write(*handle, bytes_of(text));
        EXPECT_TRUE(put.ok());
        return files_->commit_replacement(*handle, backup);
    }
    // Like save(), but a rescue file is finished by a plain close: there is no commit, since
    // nothing is replaced.
    DosError rescue(std::string_view path, std::string_view text) {
        auto handle = files_->create_rescue(path);
        if (!handle) return handle.error();
        auto put = files_->write(*handle, bytes_of(text));
        EXPECT_TRUE(put.ok());
        return files_->close(*handle);
    }
    // Uses lstat, so a symbolic link reports itself and not its target. The result includes the
    // file type bits; callers that want only permissions mask with 07777 or 0777.
    static mode_t mode_of(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0);
        return st.st_mode;
    }

    // Must stay declared before top_, whose initializer calls tree_.path(); members are
    // initialized in declaration order.
    test::TempTree tree_{"talvek-faults"};
    fs::path top_ = tree_.path();
    std::unique_ptr<HostFileSystem> files_;
};

// --- special files ---

enum class Special { fifo, socket, device_link, link_loop, device };

// Returns void because the ASSERT macros need that. A failed assertion leaves only this function,
// and the calling test goes on.
void make_special(Special kind, const fs::path& path) {
    switch (kind) {
    case Special::fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); break;
    case Special::socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, so that at least one zero byte from the initializer remains after the
        // copied path as its terminator.
        ASSERT_LT(path.string().size(), sizeof address.sun_path);
        std::copy_n(path.c_str(), path.string().size(), address.sun_path);
        // The bind is what creates the socket's entry in the directory. The entry outlives the
        // descriptor, so the test meets a socket file that nobody listens on.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        break;
    }
    case Special::device_link: fs::create_symlink("/dev/null", path); break;
    // Two relative links that name each other: "odd" leads to "odd.other" and that leads back to
    // "odd", so following either one never reaches a file.
    case Special::link_loop:
        fs::create_symlink(path.filename().string() + ".other", path);
        fs::create_symlink(path.filename(), path.string() + ".other");
        break;
    case Special::device: ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0); break;
    }
}

// Every kind takes the same name in turn, and each round must end with an empty directory so that
// the next can create "odd" again.
TEST_F(SaveFaults, SpecialFilesAreRefusedAndNeverWrittenReplacedOrRemoved) {
    std::vector<Special> kinds = {Special::fifo, Special::socket, Special::device_link, Special::link_loop};
    if (::geteuid() == 0) kinds.push_back(Special::device);  // only root may make a device node
    ::alarm(20);  // an open that waits on a FIFO ends the test here
    for (const auto kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        const fs::path path = host("odd");
        make_special(kind, path);
        // Holds the type as well as the permissions. The comparison at the end of the round thus
        // fails if the entry was removed, or if a regular file took its place.
        const mode_t before = mode_of(path);
        EXPECT_EQ(files_->open("ODD", OpenMode::read).error(), DosError::access_denied);
        EXPECT_EQ(files_->open("ODD", OpenMode::read_write).error(), DosError::access_denied);
        EXPECT_EQ(files_->create("ODD", 0).error(), DosError::access_denied);
        EXPECT_EQ(files_->create_replacement("ODD").error(), DosError::access_denied);
        // Nor as the backup of another file.
        write("other.txt", "old");
        // Any error will do here. What matters is that a backup that cannot be made stops the save
        // before the file itself is touched, so other.txt must still hold "old".
        EXPECT_NE(save("OTHER.TXT", "new", "ODD"), DosError::none);
        EXPECT_EQ(contents("other.txt"), "old");
        EXPECT_NE(files_->remove("ODD"), DosError::none);
        EXPECT_EQ(mode_of(path), before);
        fs::remove(path);
        // Only the link loop makes this second entry. For the other kinds fs::remove finds nothing
        // and returns false without throwing.
        fs::remove(path.string() + ".other");
        fs::remove(host("other.txt"));
        // Also proves that the refused saves left no temporary behind.
        EXPECT_EQ(host_names(), std::vector<std::string>{});
    }
    ::alarm(0);
}

TEST_F(SaveFaults, ADanglingLinkOpensAsANewFileAndTheSaveCreatesItsTarget) {
    fs::create_directory(host("real"));
    fs::create_symlink("real/target.txt", host("link.txt"));
    // Reading through the link reports a missing file, as for a name that does not exist at all,
    // rather than the access_denied that special files get.
    EXPECT_EQ(files_->open("LINK.TXT", OpenMode::read).error(), DosError::file_not_found);
    EXPECT_EQ(save("LINK.TXT", "made"), DosError::none);
    // The save has to follow the link and create the file at its far end. Replacing the name
    // link.txt itself would turn the link into a regular file and leave real/ empty.
    EXPECT_TRUE(fs::is_symlink(host("link.txt")));
    EXPECT_EQ(contents("real/target.txt"), "made");
    EXPECT_EQ(names(host("real")), std::vector<std::string>{"target.txt"});
}

// --- set-id bits and hard links ---

// Runs as root and, from scripts/test, once more as an ordinary user.
TEST_F(SaveFaults, SetIdPermissionBitsAndTheOwnerSurviveASave) {
    // The leading octal digit is 4 for set-user-id, 2 for set-group-id, 1 for sticky, and 6 for
    // both set-id bits together.
    for (const mode_t mode : {04755, 02775, 01755, 06750}) {
        SCOPED_TRACE(mode);
        write("prog", "old");
        ASSERT_EQ(::chmod(host("prog").c_str(), mode), 0);
        const mode_t granted = mode_of(host("prog")) & 07777;  // what the kernel let this user set
        const bool as_root = ::geteuid() == 0;
        if (as_root) {
            ASSERT_EQ(::chown(host("prog").c_str(), 65534, 65534), 0);
            // Linux clears the set-id bits of an executable file when its owner changes, even for
            // root, so the mode must be set again after the chown.
            ASSERT_EQ(::chmod(host("prog").c_str(), mode), 0);
        }
        EXPECT_EQ(save("PROG", "new"), DosError::none);
        EXPECT_EQ(contents("prog"), "new");
        EXPECT_EQ(mode_of(host("prog")) & 07777, granted);
        if (as_root) {
            struct stat st {};
            ASSERT_EQ(::stat(host("prog").c_str(), &st), 0);
            // Root's own new files would belong to root, so these ids show that the save carried
            // the owner and group over.
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
        fs::remove(host("prog"));
    }
}

TEST_F(SaveFaults, AFileWithHardLinksIsWrittenInPlaceAndKeepsThemAll) {
    // Longer than the text that follows, so an in-place write that forgot to truncate would show:
    // "new" over this text would leave "new text that is longer".
    write("prog.c", "old text that is longer");
    fs::create_hard_link(host("prog.c"), host("other.c"));
    ASSERT_EQ(::chmod(host("prog.c").c_str(), 04750), 0);
    const mode_t mode = mode_of(host("prog.c")) & 07777;
    EXPECT_EQ(save("PROG.C", "new", "PROG.BKP"), DosError::none);
    EXPECT_EQ(contents("prog.c"), "new");
    EXPECT_EQ(contents("other.c"), "new");
    EXPECT_EQ(contents("prog.bkp"), "old text that is longer");
    // Tells the ways of saving apart. Renaming a new file over prog.c would leave a count of 1,
    // and making the backup as another hard link would give 3.
    EXPECT_EQ(fs::hard_link_count(host("prog.c")), 2u);
    EXPECT_TRUE(fs::equivalent(host("prog.c"), host("other.c")));
    EXPECT_EQ(mode_of(host("prog.c")) & 07777, mode);
    EXPECT_EQ(host_names(), (std::vector<std::string>{"other.c", "prog.bkp", "prog.c"}));

    // A failed in-place write puts the old text back, on both names.
    files_->fail_commit_at(Step::replace);
    // At this point both names hold "new" from the save above, so that is the old text the failed
    // write has to restore.
    EXPECT_NE(save("PROG.C", "never"), DosError::none);
    EXPECT_EQ(contents("other.c"), "new");
    EXPECT_TRUE(fs::equivalent(host("prog.c"), host("other.c")));
    EXPECT_EQ(host_names(), (std::vector<std::string>{"other.c", "prog.bkp", "prog.c"}));
}

// --- a save killed at each step ---

struct KillCase {
    // The commit step at which the hook throws.
    Step step;
    // Whether the save asks for PROG.BKP. The file exists beforehand either way.
    bool backup;
    // Whether prog.c has a second name, link.c, which makes the save write in place instead of
    // replacing the file.
    bool linked;
};

// Runs 4 steps by 2 backup choices by 2 link choices, 16 cases. Each kills one save, checks that
// the old or the new text is whole, then saves again without the hook and checks that only the
// expected names remain.
TEST_F(SaveFaults, ASaveKilledAtAnyStepLosesNothingAndTheNextSaveClearsWhatItLeft) {
    std::vector<KillCase> cases;
    for (const auto step : {Step::flush, Step::backup, Step::keep_backup, Step::replace}) {
        for (const bool backup : {false, true}) {
            for (const bool linked : {false, true}) cases.push_back({step, backup, linked});
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << static_cast<int>(c.step) << " backup " << c.backup << " linked " << c.linked);
        // host_names() returns a finished list, so removing entries while looping over it is fine.
        for (const auto& name : host_names()) fs::remove(host(name));
        write("prog.c", "old");
        // A different text from "old", so the checks can tell an untouched backup from one the
        // killed save had already renewed.
        write("prog.bkp", "older");
        if (c.linked) fs::create_hard_link(host("prog.c"), host("link.c"));
        bool reached = false;
        // The hook refers to locals of this round, so it must be taken off before the round ends.
        // Throwing from inside it unwinds commit_replacement at exactly the chosen step.
        files_->on_commit_step([&](Step step) {
            if (step != c.step) return;
            reached = true;
            throw Killed{};
        });
        auto handle = files_->create_replacement("PROG.C");
        ASSERT_TRUE(handle.ok());
        files_->write(*handle, bytes_of("new"));
        bool killed = false;
        try {
            files_->commit_replacement(*handle, c.backup ? "PROG.BKP" : "");
        } catch (const Killed&) {
            killed = true;
        }
        // Without this the follow-up save below would be killed at the same step.
        files_->on_commit_step({});
        // Without a backup there is no backup step to be killed at.
        const bool has_step = c.backup || (c.step != Step::backup && c.step != Step::keep_backup);
        EXPECT_EQ(reached, has_step);
        EXPECT_EQ(killed, has_step);

        const std::string file = contents("prog.c");
        const std::string backup = contents("prog.bkp");
        // Once the new text is in place, a requested backup must already hold "old", or the old
        // text would exist nowhere. While the file is still "old", the backup may be at either
        // stage, since no text can be lost yet.
        if (file == "new") {
            EXPECT_EQ(backup, c.backup ? "old" : "older");
        } else {
            EXPECT_EQ(file, "old");
            if (c.backup) {
                EXPECT_TRUE(backup == "older" || backup == "old") << backup;
            } else {
                EXPECT_EQ(backup, "older");
            }
        }
        // Both names must show the same text, whichever it is: a kill must not split them into two
        // files.
        if (c.linked) {
            EXPECT_EQ(contents("link.c"), file);
        }

        // The next save of the file removes the temporaries the killed one left.
        EXPECT_EQ(save("PROG.C", "next", c.backup ? "PROG.BKP" : ""), DosError::none);
        std::vector<std::string> expected = {"prog.bkp", "prog.c"};
        // Goes first because the list is compared with sorted names, and "link.c" sorts before
        // "prog.bkp".
        if (c.linked) expected.insert(expected.begin(), "link.c");
        EXPECT_EQ(host_names(), expected);
        EXPECT_EQ(contents("prog.c"), "next");
    }
}

// Of the three planted names only the first may go: it has this file's name and an eight-character
// ending. The second's ending has five characters, and the third belongs to other.c.
TEST_F(SaveFaults, TemporariesARunningSaveHoldsAreKeptAndOnlyTheSaveOwnNamesRemoved) {
    write("prog.c", "old");
    write(".prog.c.talvek-abcdefgh", "left by a killed save");
    write(".prog.c.talvek-short", "not a temporary of the save");
    write(".other.c.talvek-abcdefgh", "another file's");
    auto running = files_->create_replacement("PROG.C");  // holds its temporary
    ASSERT_TRUE(running.ok());
    files_->write(*running, bytes_of("first"));

    // A separate service on the same directory stands in for another running program. It has no
    // record of its own of the temporary that files_ is holding.
    HostFileSystem second(top_ / "c");
    auto handle = second.create_replacement("PROG.C");
    ASSERT_TRUE(handle.ok());
    second.write(*handle, bytes_of("second"));
    EXPECT_EQ(second.commit_replacement(*handle, ""), DosError::none);
    EXPECT_FALSE(fs::exists(host(".prog.c.talvek-abcdefgh")));
    EXPECT_TRUE(fs::exists(host(".prog.c.talvek-short")));
    EXPECT_TRUE(fs::exists(host(".other.c.talvek-abcdefgh")));
    // The four are prog.c, the two planted names that must stay, and the temporary of the running
    // save.
    EXPECT_EQ(host_names().size(), 4u) << "the running save's temporary is still there";

    // The save that was overtaken can still commit, and the last commit wins: "first" replaces
    // "second".
    EXPECT_EQ(files_->commit_replacement(*running, ""), DosError::none);
    EXPECT_EQ(contents("prog.c"), "first");
    EXPECT_EQ(host_names(), (std::vector<std::string>{".other.c.talvek-abcdefgh", ".prog.c.talvek-short", "prog.c"}));
}

// --- rescue files ---

TEST_F(SaveFaults, RescueFilesGoBesideTheFileNumberedWhenTaken) {
    write("Notes.txt", "on disk");
    // An empty answer means that no rescue file lies beside the file yet. Later answers name the
    // newest one, so after three rescues it is the one ending in .2.
    EXPECT_EQ(files_->rescue_beside("NOTES.TXT"), "");
    EXPECT_EQ(rescue("NOTES.TXT", "first"), DosError::none);
    EXPECT_EQ(files_->last_rescue(), (top_ / "c" / "Notes.txt.save").string());
    EXPECT_EQ(files_->rescue_beside("NOTES.TXT"), "Notes.txt.save");
    EXPECT_EQ(rescue("NOTES.TXT", "second"), DosError::none);
    EXPECT_EQ(rescue("NOTES.TXT", "third"), DosError::none);
    EXPECT_EQ(contents("Notes.txt"), "on disk");
    EXPECT_EQ(contents("Notes.txt.save"), "first");
    EXPECT_EQ(contents("Notes.txt.save.1"), "second");
    EXPECT_EQ(contents("Notes.txt.save.2"), "third");
    EXPECT_EQ(files_->rescue_beside("NOTES.TXT"), "Notes.txt.save.2");
    // Only the owner may read or write a rescue file.
    EXPECT_EQ(mode_of(host("Notes.txt.save")) & 0777, 0600u);
    // A new file's rescue is named after the file the save would create.
    EXPECT_EQ(rescue("FRESH.TXT", "new"), DosError::none);
    // The name FRESH.TXT has no host file to take its spelling from, so the new name is in lower
    // case. The rescue must not create fresh.txt itself.
    EXPECT_EQ(contents("fresh.txt.save"), "new");
    EXPECT_FALSE(fs::exists(host("fresh.txt")));
}

// The directory cannot be written: read-only for an ordinary user (scripts/test runs this as
// one too), and for root, who may write any directory, one of /proc.
struct Unwritable {
    // What the test passes to the service.
    std::string dos_path;
    // The file's name on the host, from which the expected rescue name is built by adding ".save".
    std::string host_name;
};

class UnwritableDirectory : public SaveFaults {
protected:
    // Takes the service as a parameter because one test uses its own instead of files_. For root
    // the host path has to be mapped to a DOS path by that same service.
    Unwritable unwritable(HostFileSystem& files) {
        if (::geteuid() == 0) return {files.map_argument("/proc/self/status"), "status"};
        fs::create_directory(host("sub"));
        write("sub/notes.txt", "on disk");
        // Without write permission the directory can still be searched and its files read, but no
        // new file can be created in it.
        EXPECT_EQ(::chmod(host("sub").c_str(), 0555), 0);
        return {"SUB\\NOTES.TXT", "notes.txt"};
    }
};

TEST_F(UnwritableDirectory, ARescueGoesToTheStateDirectoryPermission) {
    const auto place = unwritable(*files_);
    EXPECT_EQ(rescue(place.dos_path, "kept"), DosError::none);
    EXPECT_EQ(files_->last_rescue(), (top_ / "state" / (place.host_name + ".save")).string());
    EXPECT_EQ(read_path(top_ / "state" / (place.host_name + ".save")), "kept");
    EXPECT_EQ(rescue(place.dos_path, "again"), DosError::none);
    EXPECT_EQ(read_path(top_ / "state" / (place.host_name + ".save.1")), "again");
    if (::geteuid() != 0) {
        // The attempt beside the file must leave nothing there, not even an empty file.
        EXPECT_EQ(names(host("sub")), std::vector<std::string>{"notes.txt"});
        EXPECT_EQ(contents("sub/notes.txt"), "on disk");
    }
}

TEST_F(UnwritableDirectory, TheStateDirectoryIsXdgStateHomeOrUnderHomePermission) {
    struct Case {
        std::optional<std::string> xdg;  // none: unset
        fs::path expected;
    };
    const char* old_state = std::getenv("XDG_STATE_HOME");
    const char* old_home = std::getenv("HOME");
    // Copied because the pointers from getenv may no longer be valid once the variables are
    // changed.
    const std::string saved_state = old_state != nullptr ? old_state : "";
    const std::string saved_home = old_home != nullptr ? old_home : "";
    ::setenv("HOME", (top_ / "home").c_str(), 1);
    // An absolute XDG_STATE_HOME is used with "talvek" added. When it is unset or relative, the
    // path under HOME is used instead.
    const std::vector<Case> cases = {
        {(top_ / "xdg").string(), top_ / "xdg" / "talvek"},
        {std::nullopt, top_ / "home" / ".local" / "state" / "talvek"},
        {"relative/not/taken", top_ / "home" / ".local" / "state" / "talvek"},
    };
    // One service runs through all cases while the environment changes, so the directory has to be
    // worked out at each rescue and not once at construction.
    HostFileSystem plain(top_ / "c");
    const auto place = unwritable(plain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.string());
        if (c.xdg) {
            ::setenv("XDG_STATE_HOME", c.xdg->c_str(), 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
        auto handle = plain.create_rescue(place.dos_path);
        ASSERT_TRUE(handle.ok());
        plain.write(*handle, bytes_of("kept"));
        EXPECT_EQ(plain.close(*handle), DosError::none);
        EXPECT_EQ(plain.last_rescue(), (c.expected / (place.host_name + ".save")).string());
        EXPECT_EQ(read_path(c.expected / (place.host_name + ".save")), "kept");
        // The service creates the missing directories itself, and the last one is open to its
        // owner only.
        EXPECT_EQ(mode_of(c.expected) & 0777, 0700u);
        // The last two cases share a directory. If the first file stayed, the next rescue would be
        // numbered .save.1 and the expected name would not match.
        fs::remove_all(c.expected);
    }
    if (old_state != nullptr) {
        ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
    } else {
        ::unsetenv("XDG_STATE_HOME");
    }
    ::setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace talvek::host
