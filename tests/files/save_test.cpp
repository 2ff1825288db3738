// Saving through the editor: the bytes that reach the disk, the one-time backup, and failures
// at every step that leave the file and its backup exactly as they were.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "editor/editor.hpp"
#include "files/save.hpp"
#include "host/host_files.hpp"
#include "support/faulty_files.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

// Drives save_file on an Editor whose file service is a FaultyFiles wrapped around the headless
// machine's own, then compares the bytes found in the host directory. The fixture marks a file as
// open without reading one; tests put lines straight into the store, save, and look at the target,
// the .BKP file and the names left behind. Failures come from three levels: switches in the
// wrapper, commit steps inside the host file service, and the system itself through permissions, a
// removed directory or a file size limit. The last test reaches the save through the keyboard of a
// started machine.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

class Saving : public testing::Test {
protected:
    // Every service comes from the headless machine except the files, where the wrapper takes
    // their place, so what the editor writes passes through faulty and can be counted or made to
    // fail.
    Saving()
        : faulty(headless.files()),
          machine{headless.video(), headless.machine().keyboard, headless.memory(), faulty,
                  headless.machine().settings_file, headless.machine().clock, headless.machine().printer,
                  headless.machine().speaker, headless.machine().dos},
          editor(machine) {
        // What start-up does: shrink the program's block, then give the rest to the store.
        headless.memory().resize_program(headless.memory().program_image() + 0x11);
        editor.store.set_memory_available(73264);
        editor.file.file_open = true;
        // The text is set straight into the store, without a file as read: it is written in the
        // form of new files, here the DOS one.
        editor.settings.dos_new_files = 1;
        name_file("C:\\PROG.C");
    }

    // Copies just the path, so the tail of a longer earlier name would stay behind it;
    // header_name_length marks where the name ends. The path must fit in header_name.
    void name_file(std::string_view dos_path) {
        std::copy(dos_path.begin(), dos_path.end(), editor.file.header_name.begin());
        editor.file.header_name_length = static_cast<int>(dos_path.size());
    }

    // Emptying the store first makes this a replacement of the text, while add_line appends. A
    // test that saves twice relies on it to change the text between the saves.
    void set_text(std::initializer_list<std::string> lines) {
        editor.store.release_store();
        for (const std::string& line : lines) add_line(line);
    }
    void add_line(std::string_view line) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
        // A failed ASSERT returns from add_line only: the failure is recorded, add_lines is not
        // reached, and the calling test goes on.
        ASSERT_EQ(editor.store.store_new_line(std::span(bytes, line.size()), 0), StoreFailure::none);
        editor.store.add_lines(static_cast<std::uint16_t>(1));
    }

    // The names in the start-up directory, hidden temporary files included.
    std::set<std::string> directory() const {
        // A set orders the names, so two listings compare equal whatever order the system returns
        // the entries in. Subdirectories count by name, without what they hold.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(headless.dir())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Reaches the service below the wrapper, for faults inside its commit. The cast to a reference
    // throws std::bad_cast if the machine runs on another kind of file service.
    host::HostFileSystem& host_files() { return dynamic_cast<host::HostFileSystem&>(headless.files()); }

    // Members are initialised in this order and the later ones are built from the earlier: faulty
    // from headless, machine from both, editor from machine. Moving one up would use an object
    // before it is constructed.
    test::HeadlessMachine headless;
    test::FaultyFiles faulty;
    platform::Machine machine;
    Editor editor;
};

TEST_F(Saving, WritesEveryLineWithCrLfAndOneCtrlZ) {
    headless.write_file("PROG.C", "old text\r\n\x1a");
    // An empty line must still get its CR LF, the run of 20 blanks must stay blanks, and the high
    // bytes and the form feed must go out untranslated.
    set_text({"first line", "", "  two blanks", "x" + blanks(20) + "y", "\x80\xe9\xff\x82 high", "\x0c"});
    ASSERT_TRUE(save_file(editor));
    EXPECT_EQ(headless.file("PROG.C"),
              "first line\r\n\r\n  two blanks\r\nx" + blanks(20) + "y\r\n\x80\xe9\xff\x82 high\r\n\x0c\r\n\x1a");
}

TEST_F(Saving, AnEmptyTextIsTheOneByteCtrlZ) {
    headless.write_file("PROG.C", "something\r\n\x1a");
    ASSERT_TRUE(save_file(editor));
    EXPECT_EQ(headless.file("PROG.C"), "\x1a");
}

TEST_F(Saving, EveryByteALineCanHoldComesBackAsItWas) {
    std::string all;
    // From 03h up without CR, LF and 1Ah this makes 250 different bytes, tab included. Those three
    // serve as line ends and end of text in the saved form, so a line holding them could not be
    // told from it.
    for (int c = 0x03; c <= 0xFF; ++c) {
        if (c != 0x0D && c != 0x0A && c != 0x1A) all += static_cast<char>(c);
    }
    set_text({all});
    ASSERT_TRUE(save_file(editor));
    EXPECT_EQ(headless.file("prog.c"), all + "\r\n\x1a");
}

TEST_F(Saving, TheTabFormFollowsTheTabStopsAndTheQuotes) {
    editor.settings.blanks_to_tabs = 1;
    // Stops lie every 8 columns, counted from 0. Six blanks after "ab" reach column 8 and become
    // one tab; two after "a" reach no stop and stay. The blanks inside the double quotes stay but
    // still count: the closing quote ends at column 17, so a tab leads to 24 and one blank to 25.
    // The apostrophe in "it's" opens a quote that never closes, so its 12 blanks stay.
    set_text({"ab" + blanks(6) + "c", "a  b", blanks(20) + "x", "say \"a" + blanks(9) + "b\"" + blanks(8) + "c",
              "it's" + blanks(12) + "z", blanks(130) + "y"});
    ASSERT_TRUE(save_file(editor));
    // The 130 blanks of the last line come out as 15 tabs to column 120, seven blanks to 127, a
    // tab that covers the one column to 128, and two blanks.
    EXPECT_EQ(headless.file("prog.c"), "ab\tc\r\n"
                                       "a  b\r\n"
                                       "\t\t    x\r\n"
                                       "say \"a" + blanks(9) + "b\"\t" + blanks(1) + "c\r\n"
                                       "it's" + blanks(12) + "z\r\n" +
                                           std::string(15, '\t') + blanks(7) + "\t  y\r\n\x1a");
}

TEST_F(Saving, ALongTextReachesTheFileInPiecesOfALittleOverSevenThousandBytes) {
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        const std::string line = "line " + std::to_string(i) + std::string(60, '.');
        add_line(line);
        expected += line + "\r\n";
    }
    ASSERT_TRUE(save_file(editor));
    EXPECT_EQ(headless.file("prog.c"), expected + "\x1a");
    // Lines take 68 to 70 bytes with their CR LF, which makes 69,891 bytes with the Ctrl-Z. A full
    // piece lies between 7,000 and 7,070 bytes, so the bounds come to at most 10 writes and at
    // least 9.
    const std::size_t size = expected.size() + 1;
    // Every piece but the last holds more than 7,000 bytes and at most one line more.
    EXPECT_LE(faulty.writes, static_cast<int>(size / 7000) + 1);
    EXPECT_GE(faulty.writes, static_cast<int>(size / 7070));
}

TEST_F(Saving, TheFirstSaveWithMakeBackupKeepsTheFileAsItWasOnce) {
    editor.settings.make_backup = 1;
    headless.write_file("PROG.C", "as opened\r\n\x1a");
    headless.write_file("PROG.BKP", "an older backup\r\n\x1a");
    set_text({"first save"});
    ASSERT_TRUE(save_file(editor));
    EXPECT_EQ(headless.file("PROG.BKP"), "as opened\r\n\x1a");
    EXPECT_EQ(headless.file("PROG.C"), "first save\r\n\x1a");
    EXPECT_TRUE(editor.file.backup_made);

    set_text({"second save"});
    ASSERT_TRUE(save_file(editor));
    // Still the text from before the first save: a backup made again here would hold "first save"
    // instead.
    EXPECT_EQ(headless.file("PROG.BKP"), "as opened\r\n\x1a");
    EXPECT_EQ(headless.file("PROG.C"), "second save\r\n\x1a");
    EXPECT_EQ(directory(), (std::set<std::string>{"PROG.C", "PROG.BKP"}));
}

TEST_F(Saving, WithoutMakeBackupTheFirstSaveStillUsesUpTheBackup) {
    headless.write_file("PROG.C", "as opened\r\n\x1a");
    set_text({"one"});
    ASSERT_TRUE(save_file(editor));
    editor.settings.make_backup = 1;  // turned on after the first save: no backup for this file
    ASSERT_TRUE(save_file(editor));
    EXPECT_FALSE(headless.exists("PROG.BKP"));
    EXPECT_TRUE(faulty.last_backup.empty());
}

// Putting BKP in place of the extension of OLD.BKP gives the same name, so a backup would land on
// the very file being saved.
TEST_F(Saving, ABkpFileIsItsOwnBackupNameSoNoBackupIsKept) {
    editor.settings.make_backup = 1;
    name_file("C:\\OLD.BKP");
    headless.write_file("OLD.BKP", "before\r\n\x1a");
    set_text({"after"});
    ASSERT_TRUE(save_file(editor));
    EXPECT_EQ(headless.file("OLD.BKP"), "after\r\n\x1a");
    EXPECT_TRUE(faulty.last_backup.empty());
    EXPECT_EQ(directory(), (std::set<std::string>{"OLD.BKP"}));
}

TEST_F(Saving, ANewFileIsCreatedAtItsPathAndAStaleBackupGoes) {
    editor.settings.make_backup = 1;
    name_file("C:\\SUB\\NEW.TXT");
    std::filesystem::create_directory(headless.dir() / "SUB");
    headless.write_file("SUB/NEW.BKP", "backup of something else\r\n\x1a");
    set_text({"new"});
    ASSERT_TRUE(save_file(editor));
    EXPECT_EQ(headless.file("SUB/new.txt"), "new\r\n\x1a");
    EXPECT_FALSE(headless.exists("SUB/NEW.BKP"));
}

// The extension to replace is the one after the last backslash. Cutting the path at its first dot
// would give C:\V1.BKP, outside the directory.
TEST_F(Saving, TheBackupOfAFileInADottedDirectoryStaysInThatDirectory) {
    editor.settings.make_backup = 1;
    std::filesystem::create_directory(headless.dir() / "V1.0");
    headless.write_file("V1.0/PROG.C", "old\r\n\x1a");
    name_file("C:\\V1.0\\PROG.C");
    set_text({"new"});
    ASSERT_TRUE(save_file(editor));
    EXPECT_EQ(headless.file("V1.0/prog.bkp"), "old\r\n\x1a");  // a new file gets the lower-case name
    EXPECT_EQ(faulty.last_backup, "C:\\V1.0\\PROG.BKP");
}

TEST_F(Saving, KeepsThePermissionBitsAndWritesThroughASymbolicLink) {
    namespace fs = std::filesystem;
    std::filesystem::create_directory(headless.dir() / "REAL");
    headless.write_file("REAL/TARGET.TXT", "old\r\n\x1a");
    fs::permissions(headless.dir() / "REAL/TARGET.TXT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The link's target is relative, so it is resolved from the directory of the link. Replacing
    // the link itself would leave TARGET.TXT with its old text, which the checks below would show;
    // the backup is expected beside the link, not in REAL.
    fs::create_symlink("REAL/TARGET.TXT", headless.dir() / "PROG.C");
    editor.settings.make_backup = 1;
    set_text({"through the link"});
    ASSERT_TRUE(save_file(editor));
    EXPECT_TRUE(fs::is_symlink(headless.dir() / "PROG.C"));
    EXPECT_EQ(headless.file("REAL/TARGET.TXT"), "through the link\r\n\x1a");
    EXPECT_EQ(fs::status(headless.dir() / "REAL/TARGET.TXT").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(headless.file("prog.bkp"), "old\r\n\x1a");
}

// A save that fails at any step leaves the directory exactly as it was.
enum class Fault { create, first_write, later_write, short_write, commit, flush_to_disk, keeping_backup };

class FailedSave : public Saving, public testing::WithParamInterface<Fault> {};

// Each fault in turn hits a save that would otherwise replace both files. The text takes about
// 14,300 bytes, more than one piece of the output, so a second write exists for later_write and
// short_write to hit.
TEST_P(FailedSave, LeavesTheFileAndItsBackupAsTheyWere) {
    editor.settings.make_backup = 1;
    headless.write_file("PROG.C", "as opened\r\n\x1a");
    headless.write_file("PROG.BKP", "an older backup\r\n\x1a");
    for (int i = 0; i < 400; ++i) add_line("a line of the new text, number " + std::to_string(i));
    // Lines put straight into the store do not pass through editing, so the flag is set by hand; a
    // failed save must not clear it.
    editor.flags.set(Flag::TEXT_MODIFIED);
    const auto before = directory();

    switch (GetParam()) {
        case Fault::create: faulty.fail_create_replacement = true; break;
        case Fault::first_write: faulty.fail_write_number = 1; break;
        case Fault::later_write: faulty.fail_write_number = 2; break;
        case Fault::short_write: faulty.short_write_number = 2; break;
        case Fault::commit: faulty.fail_commit = true; break;
        // This fault and the next strike inside the host service's commit, after the whole text
        // has been written through the wrapper.
        case Fault::flush_to_disk: host_files().fail_commit_at(host::HostFileSystem::CommitStep::flush); break;
        case Fault::keeping_backup: host_files().fail_commit_at(host::HostFileSystem::CommitStep::backup); break;
    }
    EXPECT_FALSE(save_file(editor));

    EXPECT_EQ(headless.file("PROG.C"), "as opened\r\n\x1a");
    EXPECT_EQ(headless.file("PROG.BKP"), "an older backup\r\n\x1a");
    EXPECT_EQ(directory(), before);  // no temporary file is left behind
    EXPECT_TRUE(editor.flags.has(Flag::TEXT_MODIFIED));
    EXPECT_FALSE(editor.file.backup_made);

    // Once the fault is gone, the next save is the first one: it makes the backup.
    faulty.fail_create_replacement = faulty.fail_commit = false;
    // Zero stands for no failing write. All faults are cleared whatever the parameter was, so one
    // retry serves every case.
    faulty.fail_write_number = faulty.short_write_number = 0;
    host_files().fail_commit_at(host::HostFileSystem::CommitStep::none);
    ASSERT_TRUE(save_file(editor));
    EXPECT_EQ(headless.file("PROG.BKP"), "as opened\r\n\x1a");
}

// A new Fault value runs only once it is listed here and has its own case in the switch above.
INSTANTIATE_TEST_SUITE_P(EveryStep, FailedSave,
                         testing::Values(Fault::create, Fault::first_write, Fault::later_write, Fault::short_write,
                                         Fault::commit, Fault::flush_to_disk, Fault::keeping_backup));

TEST_F(Saving, ADirectoryThatIsGoneFailsTheSave) {
    std::filesystem::create_directory(headless.dir() / "GONE");
    name_file("C:\\GONE\\X.TXT");
    std::filesystem::remove(headless.dir() / "GONE");
    set_text({"text"});
    EXPECT_FALSE(save_file(editor));
    EXPECT_EQ(directory(), std::set<std::string>{});
}

TEST_F(Saving, AReadOnlyFileIsNotReplaced) {
    headless.write_file("PROG.C", "protected\r\n\x1a");
    // On POSIX a rename over a file asks for write access to its directory, not to the file, so
    // the refusal has to come from the file's own permission bits.
    std::filesystem::permissions(headless.dir() / "PROG.C", std::filesystem::perms::owner_read);
    set_text({"changed"});
    if (::geteuid() == 0) {
        // Root may write any file; the file service still keeps the permission bits.
        ASSERT_TRUE(save_file(editor));
        EXPECT_EQ(std::filesystem::status(headless.dir() / "PROG.C").permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read);
        return;
    }
    EXPECT_FALSE(save_file(editor));
    EXPECT_EQ(headless.file("PROG.C"), "protected\r\n\x1a");
}

// A file system that runs out of room: the process may not write files beyond a size, so the
// writing of a long text fails part way, as on a full disk.
TEST_F(Saving, ADiskThatFillsUpLeavesTheFileAsItWas) {
    headless.write_file("PROG.C", "as opened\r\n\x1a");
    for (int i = 0; i < 2000; ++i) add_line("a line that makes the text longer than the room left " + std::to_string(i));
    const auto before = directory();

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. Ignored, it lets the write past the limit
    // return an error that save_file can report.
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again
    // without privileges. The text is about 117,000 bytes, well past these 32,768.
    small.rlim_cur = 32 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = save_file(editor);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Restored after the limit, so no write can meet the low limit while the signal is deadly
    // again. The expectations wait until both are back, because the limit covers whatever the
    // process writes.
    std::signal(SIGXFSZ, previous_handler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(headless.file("PROG.C"), "as opened\r\n\x1a");
    EXPECT_EQ(directory(), before);
}

// The save key in the running program, with the file service failing underneath it.
TEST(SaveKey, AFailedSaveShowsTheMessageAndTheTextStaysUnsaved) {
    test::HeadlessMachine machine;
    test::FaultyFiles faulty(machine.files());
    machine.use_files(faulty);
    machine.write_file("NOTES.TXT", "one\r\ntwo\r\n");
    machine.start("NOTES.TXT");
    machine.press(test::key::enter);  // into the data area
    machine.type("X");
    const std::uint8_t unchanged_name = machine.attr(0, 11);

    // The number counts writes since the wrapper was made, so the next one is the current count
    // plus one.
    faulty.fail_write_number = faulty.writes + 1;
    const int alarms = machine.alarms();
    machine.press(test::key::f8);
    EXPECT_NE(machine.text(24, 20, 40).find("File could not be saved"), std::string::npos);
    EXPECT_EQ(machine.alarms(), alarms + 1);
    EXPECT_EQ(machine.file("NOTES.TXT"), "one\r\ntwo\r\n");
    EXPECT_EQ(machine.attr(0, 11), unchanged_name);  // still the colour of a changed text
    EXPECT_FALSE(machine.ended());

    // The confirmation was not armed: the next F8 saves again instead of closing the file.
    faulty.fail_write_number = 0;
    machine.press(test::key::f8);
    EXPECT_NE(machine.text(24, 20, 40).find("File saved"), std::string::npos);
    EXPECT_EQ(machine.file("NOTES.TXT"), "Xne\r\ntwo\r\n");
    EXPECT_NE(machine.attr(0, 11), unchanged_name);
}

}  // namespace
}  // namespace talvek
