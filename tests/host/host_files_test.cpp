/*
 * Runs the DOS file services of HostFileSystem against real files in a temporary directory and
 * then checks the result from both sides, through DOS calls and through the host's own file
 * functions. The HostFiles fixture makes directory c the root of drive C, and its helpers set up
 * host files, read and write through DOS handles and list what is on disk. The Replacement tests
 * add the save sequence: create_replacement, writes, then commit_replacement or a way of giving
 * up. Listing the directory afterwards is how they notice a temporary file left behind.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/dos_names.hpp"
#include "host/host_files.hpp"
#include "support/temp_tree.hpp"

namespace talvek::host {
namespace {

namespace fs = std::filesystem;
using platform::DosError;
using platform::FileHandle;
using platform::OpenMode;
using platform::SeekFrom;
namespace attribute = platform::attribute;

// The span points into the caller's text without copying it, so the text must live until the call
// that uses the span has returned.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A start-up directory "c" and a sibling "elsewhere" in a fresh temporary directory.
class HostFiles : public ::testing::Test {
protected:
    // Both directories must exist before the file system is made, because c is handed to it as the
    // start-up directory. The sibling lies outside drive C, so reaching it needs another drive.
    void SetUp() override {
        fs::create_directory(top_ / "c");
        fs::create_directory(top_ / "elsewhere");
        files_ = std::make_unique<HostFileSystem>(top_ / "c");
    }
    void TearDown() override {
        files_.reset();
    }

    fs::path host(const std::string& relative) const { return top_ / "c" / relative; }
    // Missing parent directories are made on the way, and an existing file is overwritten. The
    // stream is a temporary, so it is flushed and closed by the end of the statement and the bytes
    // are there for the next DOS call.
    void write(const std::string& relative, std::string_view bytes) const {
        fs::create_directories(host(relative).parent_path());
        std::ofstream(host(relative), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so a test that expects empty contents
    // would not notice a missing file.
    static std::string read_host(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::string contents(const std::string& relative) const { return read_host(host(relative)); }
    // Lists one level, hidden files included. A directory iterator promises no order, so the names
    // are sorted to make them comparable with a fixed list.
    std::vector<std::string> host_names(const std::string& relative = "") const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(host(relative))) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The status call follows symbolic links, so for a link these are the permissions of its
    // target.
    fs::perms perms(const fs::path& path) const { return fs::status(path).permissions() & fs::perms::mask; }

    // Reads a whole file through the DOS services.
    std::string dos_read(std::string_view path) {
        // An open failure comes back as text, such as "error" and the code, so that a comparison
        // with the expected contents fails with the reason visible.
        auto handle = files_->open(path, OpenMode::read);
        if (!handle) return "error " + std::to_string(static_cast<int>(handle.error()));
        std::string out;
        // The small buffer makes longer files take several reads: 25 bytes arrive as 7, 7, 7 and
        // 4, and a read of 0 then marks the end.
        std::vector<std::uint8_t> buffer(7);
        for (;;) {
            auto got = files_->read(*handle, buffer);
            EXPECT_TRUE(got.ok());
            // The expectation above does not stop the test, so a failed read has to leave the loop
            // here before its result is used.
            if (!got || *got == 0) break;
            out.append(buffer.begin(), buffer.begin() + *got);
        }
        EXPECT_EQ(files_->close(*handle), DosError::none);
        return out;
    }
    // Creates or truncates the file, writes the text in one call and returns the result of the
    // close. A create error is returned at once, and a short write is reported as a test failure.
    DosError dos_write_file(std::string_view path, std::string_view text) {
        auto handle = files_->create(path, 0);
        if (!handle) return handle.error();
        auto put = files_->write(*handle, bytes_of(text));
        EXPECT_TRUE(put.ok());
        // The count may be taken only from a successful result, so an error is compared as 0.
        EXPECT_EQ(put.ok() ? *put : 0u, text.size());
        return files_->close(*handle);
    }
    std::vector<std::string> found_names(std::string_view pattern, std::uint8_t attributes) {
        std::vector<std::string> names;
        // find_next has no arguments: it carries on the search that find_first began, so no other
        // search may start in between. The names stay in the order found, which makes that order
        // part of what the tests check.
        for (auto found = files_->find_first(pattern, attributes); found; found = files_->find_next()) names.push_back(found->name);
        return names;
    }

    // Must be declared before top_, whose initialiser asks it for the path; members are
    // initialised in declaration order.
    test::TempTree tree_{"talvek-host"};
    fs::path top_ = tree_.path();
    std::unique_ptr<HostFileSystem> files_;
};

TEST_F(HostFiles, StartsOnDriveCAtTheRoot) {
    // Two numberings meet here. The current drive counts from 0 for A, so C is 2, while
    // current_directory takes 0 for the current drive and counts from 1 for A, so C is 3. Number 4
    // is D, which nothing has mounted yet.
    EXPECT_EQ(files_->current_drive(), 2);
    EXPECT_EQ(*files_->current_directory(0), "");
    EXPECT_EQ(*files_->current_directory(3), "");
    EXPECT_EQ(files_->current_directory(4).error(), DosError::invalid_drive);
}

TEST_F(HostFiles, ResolvesDosPathsCaseInsensitively) {
    write("notes.txt", "lower");
    write("SUB/Deeper/Mixed.C", "mixed");
    write("LOUD.TXT", "upper");
    write("my long name.txt", "long");
    write("x.tar.gz", "tar");
    struct Case {
        const char* dos;
        const char* content;
    };
    // The cases cover absolute, drive-less and relative paths, forward slashes and aliases. In the
    // dotted path, SUB, then the same directory, DEEPER, back to SUB and DEEPER again lead to the
    // same file as the plain path.
    const Case cases[] = {
        {"C:\\NOTES.TXT", "lower"},       {"notes.txt", "lower"},          {"\\NOTES.TXT", "lower"},
        {"C:\\SUB\\DEEPER\\MIXED.C", "mixed"}, {"SUB\\.\\DEEPER\\..\\DEEPER\\MIXED.C", "mixed"},
        {"C:/sub/deeper/mixed.c", "mixed"}, {"C:\\LOUD.TXT", "upper"},      {"C:\\MYLO~TVK.TXT", "long"},
        {"C:\\XTAR~N7D.GZ", "tar"},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_read(c.dos), c.content) << c.dos;
}

// Needs a host file system that tells case apart, since the three files differ in nothing else. In
// byte order README.TXT comes first, then Readme.txt, then readme.txt, and the later two have to
// be reached by alias.
TEST_F(HostFiles, CaseVariantsEachGetTheirOwnName) {
    write("Readme.txt", "second");
    write("README.TXT", "first");
    write("readme.txt", "third");
    EXPECT_EQ(dos_read("C:\\README.TXT"), "first");
    EXPECT_EQ(dos_read("C:\\READ~BGH.TXT"), "second");
    EXPECT_EQ(dos_read("C:\\READ~OA8.TXT"), "third");
    fs::remove(host("README.TXT"));  // nothing is cached: the next in byte order takes the name
    EXPECT_EQ(dos_read("C:\\README.TXT"), "second");
    // The lower-case form does not win over a mixed-case variant that sorts before it.
    write("foo.c", "lower");
    // F sorts before f in byte order, so adding this file takes the name FOO.C away from foo.c
    // until it is removed again.
    write("Foo.c", "mixed");
    EXPECT_EQ(dos_read("C:\\FOO.C"), "mixed");
    fs::remove(host("Foo.c"));
    EXPECT_EQ(dos_read("C:\\FOO.C"), "lower");
}

TEST_F(HostFiles, OpenReportsDosErrors) {
    write("file.txt", "x");
    fs::create_directory(host("dir"));
    struct Case {
        const char* dos;
        DosError error;
    };
    // A missing last part gives file_not_found. A missing directory, a file used as a directory,
    // an unmounted drive or a step above the root gives path_not_found, and opening a directory
    // gives access_denied.
    const Case cases[] = {
        {"C:\\MISSING.TXT", DosError::file_not_found}, {"C:\\NODIR\\FILE.TXT", DosError::path_not_found},
        {"C:\\FILE.TXT\\X", DosError::path_not_found},  {"C:\\DIR", DosError::access_denied},
        {"C:\\", DosError::access_denied},             {"Q:\\FILE.TXT", DosError::path_not_found},
        {"C:\\..\\FILE.TXT", DosError::path_not_found},
    };
    for (const auto& c : cases) EXPECT_EQ(files_->open(c.dos, OpenMode::read).error(), c.error) << c.dos;
    EXPECT_EQ(files_->close(99), DosError::invalid_handle);
    std::vector<std::uint8_t> buffer(4);
    EXPECT_EQ(files_->read(99, buffer).error(), DosError::invalid_handle);
}

TEST_F(HostFiles, NoPermissionIsAccessDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may open any file";
    write("secret.txt", "x");
    fs::permissions(host("secret.txt"), fs::perms::none);
    EXPECT_EQ(files_->open("SECRET.TXT", OpenMode::read).error(), DosError::access_denied);
    write("locked.txt", "x");
    fs::permissions(host("locked.txt"), fs::perms::owner_read);
    // The file exists, so creating it would mean emptying it, which its read-only mode forbids.
    EXPECT_EQ(files_->create("LOCKED.TXT", 0).error(), DosError::access_denied);
    // On the host, deleting depends on the directory's permissions and not on the file's, so a
    // bare unlink would succeed here. DOS refuses to delete a read-only file, so the file's own
    // mode has to count.
    EXPECT_EQ(files_->remove("LOCKED.TXT"), DosError::access_denied);
    EXPECT_EQ(contents("locked.txt"), "x");
}

TEST_F(HostFiles, HandlesRunOutLikeDos) {
    write("a.txt", "x");
    std::vector<FileHandle> handles;
    for (;;) {
        auto handle = files_->open("A.TXT", OpenMode::read);
        if (!handle) {
            EXPECT_EQ(handle.error(), DosError::too_many_open_files);
            break;
        }
        handles.push_back(*handle);
        // Stops the test if the limit is never reported; otherwise the loop would go on opening
        // files.
        ASSERT_LT(handles.size(), 100u);
    }
    EXPECT_EQ(handles.size(), 20u);
    // DOS keeps handles 0 to 4 for the standard devices, so the first file gets 5 and the
    // twentieth 24.
    EXPECT_EQ(handles.front(), 5);
    for (const auto handle : handles) EXPECT_EQ(files_->close(handle), DosError::none);
}

TEST_F(HostFiles, CreateWriteSeekReadBack) {
    auto handle = files_->create("C:\\NEW.TXT", 0);
    ASSERT_TRUE(handle.ok());
    EXPECT_EQ(*files_->write(*handle, bytes_of("hello world")), 11u);
    // The file has 11 bytes, so the end is at 11 and five back is 6. The read asks for 10 bytes
    // but gets the 5 that remain, "world".
    EXPECT_EQ(*files_->seek(*handle, 0, SeekFrom::end), 11u);
    EXPECT_EQ(*files_->seek(*handle, -5, SeekFrom::current), 6u);
    std::vector<std::uint8_t> buffer(10);
    EXPECT_EQ(*files_->read(*handle, buffer), 5u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 5), "world");
    EXPECT_EQ(*files_->seek(*handle, 5, SeekFrom::start), 5u);
    EXPECT_EQ(*files_->write(*handle, {}), 0u);  // a write of nothing ends the file here
    EXPECT_EQ(files_->close(*handle), DosError::none);
    EXPECT_EQ(files_->seek(*handle, 0, SeekFrom::start).error(), DosError::invalid_handle);
    EXPECT_EQ(contents("new.txt"), "hello");
    // The DOS name was in capitals and no host file had it, so the new file gets the lower-case
    // name.
    EXPECT_EQ(host_names(), std::vector<std::string>{"new.txt"});
    // The process umask can be read only by setting it, so it is set to 0 for a moment and put
    // straight back. With a umask of 022, for example, the expected mode is 0644.
    const auto umask_now = ::umask(0);
    ::umask(umask_now);
    EXPECT_EQ(perms(host("new.txt")), static_cast<fs::perms>(0666 & ~umask_now));
}

TEST_F(HostFiles, CreateKeepsTheHostNameOfAnExistingFile) {
    write("Mixed.Txt", "old contents");
    EXPECT_EQ(dos_write_file("MIXED.TXT", "new"), DosError::none);
    EXPECT_EQ(host_names(), std::vector<std::string>{"Mixed.Txt"});
    EXPECT_EQ(contents("Mixed.Txt"), "new");
    EXPECT_EQ(files_->create("C:\\NODIR\\X.TXT", 0).error(), DosError::path_not_found);
    // A plus sign cannot stand in an 8.3 name and no argument was mapped to this path, so there is
    // no host name to create; the error is path_not_found.
    EXPECT_EQ(files_->create("C:\\A+B.TXT", 0).error(), DosError::path_not_found);
    fs::create_directory(host("dir"));
    EXPECT_EQ(files_->create("C:\\DIR", 0).error(), DosError::access_denied);
}

TEST_F(HostFiles, RemoveAndRename) {
    write("old.txt", "keep me");
    write("taken.txt", "other");
    fs::create_directory(host("sub"));
    // A host rename would silently replace the target, so the existing file has to be noticed
    // first. The last check of the test confirms that taken.txt kept its contents.
    EXPECT_EQ(files_->rename("OLD.TXT", "TAKEN.TXT"), DosError::access_denied);
    EXPECT_EQ(files_->rename("MISSING.TXT", "X.TXT"), DosError::file_not_found);
    EXPECT_EQ(files_->rename("OLD.TXT", "NODIR\\X.TXT"), DosError::path_not_found);
    // A rename may move a file to another directory, as long as that directory exists.
    EXPECT_EQ(files_->rename("OLD.TXT", "SUB\\MOVED.TXT"), DosError::none);
    EXPECT_EQ(contents("sub/moved.txt"), "keep me");
    EXPECT_EQ(files_->remove("SUB\\MOVED.TXT"), DosError::none);
    EXPECT_FALSE(fs::exists(host("sub/moved.txt")));
    EXPECT_EQ(files_->remove("SUB\\MOVED.TXT"), DosError::file_not_found);
    EXPECT_EQ(files_->remove("NODIR\\MOVED.TXT"), DosError::path_not_found);
    EXPECT_EQ(files_->remove("SUB"), DosError::access_denied);
    EXPECT_EQ(contents("taken.txt"), "other");
}

TEST_F(HostFiles, FindListsMatchingEntriesWithTheirAttributes) {
    write("notes.txt", "12345");
    write("prog.c", "int main;");
    write(".hidden", "h");
    write("sub/inner.txt", "i");
    write("my long name.txt", "l");
    fs::create_directory(host("tools.v2"));
    ::mkfifo(host("pipe").c_str(), 0600);
    fs::create_symlink("nowhere", host("broken.lnk"));
    fs::create_symlink("prog.c", host("link.c"));
    struct Case {
        const char* pattern;
        std::uint8_t attributes;
        std::vector<std::string> names;
    };
    // The attributes say what to include beyond normal files: 0x10 adds directories, and 0x17 also
    // adds hidden, system and read-only entries. The pipe and the broken link appear in no case,
    // while link.c does because it leads to a regular file. The entries for the directory itself
    // and its parent belong to subdirectories only, and only when directories are asked for.
    const Case cases[] = {
        {"*.*", 0, {"LINK.C", "MYLO~TVK.TXT", "NOTES.TXT", "PROG.C"}},
        {"*.*", attribute::directory, {"LINK.C", "MYLO~TVK.TXT", "NOTES.TXT", "PROG.C", "SUB", "TOOLS.V2"}},
        {"*.*", 0x17, {"HIDD~879", "LINK.C", "MYLO~TVK.TXT", "NOTES.TXT", "PROG.C", "SUB", "TOOLS.V2"}},
        {"C:\\*.TXT", 0x10, {"MYLO~TVK.TXT", "NOTES.TXT"}},
        {"N?TES.*", 0, {"NOTES.TXT"}},
        {"SUB\\*.*", 0x10, {".", "..", "INNER.TXT"}},
        {"SUB\\*.*", 0, {"INNER.TXT"}},
        {"*.X", 0x10, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(found_names(c.pattern, c.attributes), c.names) << c.pattern;
    // A missing directory and a pattern without matches are different errors. After a search that
    // found nothing, find_next also answers no_more_files.
    EXPECT_EQ(files_->find_first("NODIR\\*.*", 0).error(), DosError::path_not_found);
    EXPECT_EQ(files_->find_first("*.X", 0).error(), DosError::no_more_files);
    EXPECT_EQ(files_->find_next().error(), DosError::no_more_files);

    auto notes = files_->find_first("NOTES.TXT", 0);
    ASSERT_TRUE(notes.ok());
    EXPECT_EQ(notes->size, 5u);
    EXPECT_EQ(notes->attributes & (attribute::directory | attribute::hidden), 0);
    auto dir = files_->find_first("TOOLS.V2", attribute::directory);
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(dir->attributes & attribute::directory, attribute::directory);
    // Asking for hidden entries adds them to the normal ones instead of selecting them alone;
    // .hidden is first here because it sorts first.
    auto hidden = files_->find_first("*.*", attribute::hidden);
    ASSERT_TRUE(hidden.ok());
    EXPECT_EQ(hidden->name, "HIDD~879");
    EXPECT_EQ(hidden->attributes & attribute::hidden, attribute::hidden);
}

TEST_F(HostFiles, FindGivesStampsAndReadOnly) {
    write("stamp.txt", "x");
    std::tm local{};
    local.tm_year = 1991 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 1;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 30;
    // A negative value lets mktime work out whether daylight saving time applies on that date. A
    // fixed 0 or 1 could shift the hour in some time zones.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    // The first time is the last access and the second the last modification; both get the same
    // value.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, host("stamp.txt").c_str(), times, 0), 0);
    auto found = files_->find_first("STAMP.TXT", 0);
    ASSERT_TRUE(found.ok());
    // The stamp is in local time: 30 seconds are stored as 15, and 1991 as 11 years after 1980.
    EXPECT_EQ(found->time, (9 << 11) | (5 << 5) | 15);
    EXPECT_EQ(found->date, (11 << 9) | (3 << 5) | 1);
    EXPECT_EQ(found->attributes & attribute::read_only, 0);
    // Left out for root, whom mode bits do not keep from writing.
    if (::geteuid() != 0) {
        fs::permissions(host("stamp.txt"), fs::perms::owner_read);
        EXPECT_EQ(files_->find_first("STAMP.TXT", 0)->attributes & attribute::read_only, attribute::read_only);
    }
}

TEST_F(HostFiles, MapsArgumentsToDosPaths) {
    write("notes.txt", "n");
    write("sub/Inner.txt", "i");
    write("my long name.txt", "l");
    write("My Docs/notes.txt", "in a long-named directory");
    std::ofstream(top_ / "elsewhere" / "x.c") << "x";
    std::ofstream(top_ / "elsewhere" / "y.c") << "y";
    fs::create_directory(top_ / "other");
    struct Case {
        std::string argument;
        std::string dos;
    };
    // The order of the cases matters, because mapping a path outside the known drives mounts a new
    // one. The first file from elsewhere makes that directory D, the second finds D again, and
    // other then becomes E. Existing directories end in a backslash, wildcards pass through
    // unchanged, and a path need not exist to be mapped.
    const Case cases[] = {
        {"notes.txt", "C:\\NOTES.TXT"},
        {"./sub/Inner.txt", "C:\\SUB\\INNER.TXT"},
        {"sub", "C:\\SUB\\"},
        {"sub/", "C:\\SUB\\"},
        {".", "C:\\"},
        {"sub/new.c", "C:\\SUB\\NEW.C"},
        {"nodir/new.c", "C:\\NODIR\\NEW.C"},
        {"my long name.txt", "C:\\MYLO~TVK.TXT"},
        {"*.txt", "C:\\*.TXT"},
        {"sub/*.t?t", "C:\\SUB\\*.T?T"},
        {(top_ / "c" / "notes.txt").string(), "C:\\NOTES.TXT"},
        {"../elsewhere/x.c", "D:\\X.C"},
        {(top_ / "elsewhere" / "y.c").string(), "D:\\Y.C"},  // the same directory keeps its drive
        {"../other", "E:\\"},
        {"../other/*.c", "E:\\*.C"},
        {"My Docs/notes.txt", "C:\\" + alias_of("My Docs") + "\\NOTES.TXT"},
    };
    for (const auto& c : cases) EXPECT_EQ(files_->map_argument(c.argument), c.dos) << c.argument;
    EXPECT_EQ(files_->map_argument(""), "");
    // The mapped path has to work when handed back to the DOS calls, even with an alias in the
    // middle of it.
    EXPECT_EQ(dos_read(files_->map_argument("My Docs/notes.txt")), "in a long-named directory");
    // Mounted drives work in every call.
    EXPECT_EQ(dos_read("D:\\X.C"), "x");
    // Drives 4 and 5 are D and E, which exist only because the cases above mounted them.
    EXPECT_EQ(*files_->current_directory(4), "");
    EXPECT_EQ(*files_->current_directory(5), "");
    EXPECT_EQ(found_names("D:\\*.C", 0), (std::vector<std::string>{"X.C", "Y.C"}));
    EXPECT_EQ(dos_write_file("E:\\NEW.C", "e"), DosError::none);
    EXPECT_EQ(read_host(top_ / "other" / "new.c"), "e");
}

TEST_F(HostFiles, ANewLongNamedFileIsCreatedUnderTheNameGiven) {
    // An alias holds a few characters and a hash, so the typed name cannot be rebuilt from it. The
    // file system has to remember the name from this call until the file is created.
    const auto dos = files_->map_argument("My Draft Notes.text");
    EXPECT_EQ(dos, "C:\\" + alias_of("My Draft Notes.text"));
    // Mapping alone creates nothing, so the alias leads to no file yet.
    EXPECT_EQ(files_->open(dos, OpenMode::read).error(), DosError::file_not_found);
    EXPECT_EQ(dos_write_file(dos, "draft"), DosError::none);
    EXPECT_EQ(host_names(), std::vector<std::string>{"My Draft Notes.text"});
    EXPECT_EQ(dos_read(dos), "draft");
    // A valid 8.3 name in mixed case is kept as typed too.
    const auto mixed = files_->map_argument("sub/Makefile");
    EXPECT_EQ(mixed, "C:\\SUB\\MAKEFILE");
    fs::create_directory(host("sub"));
    EXPECT_EQ(files_->map_argument("sub/Makefile"), "C:\\SUB\\MAKEFILE");
    EXPECT_EQ(dos_write_file(mixed, "all:"), DosError::none);
    EXPECT_EQ(host_names("sub"), std::vector<std::string>{"Makefile"});
}

// Saving through the replacement: everything the user can see of it.
class Replacement : public HostFiles {
protected:
    // Goes through a whole save and returns its first refusal or the result of the commit. An
    // empty backup path means that no backup is kept. There is no close, because the commit also
    // ends the handle.
    DosError save(std::string_view path, std::string_view text, std::string_view backup = "") {
        auto handle = files_->create_replacement(path);
        if (!handle) return handle.error();
        auto put = files_->write(*handle, bytes_of(text));
        EXPECT_TRUE(put.ok());
        return files_->commit_replacement(*handle, backup);
    }
};

TEST_F(Replacement, ANewFileGetsTheModeOfACreatedFile) {
    EXPECT_EQ(save("C:\\NEW.TXT", "fresh"), DosError::none);
    EXPECT_EQ(host_names(), std::vector<std::string>{"new.txt"});
    EXPECT_EQ(contents("new.txt"), "fresh");
    const auto umask_now = ::umask(0);
    ::umask(umask_now);
    EXPECT_EQ(perms(host("new.txt")), static_cast<fs::perms>(0666 & ~umask_now));
}

TEST_F(Replacement, AnExistingFileKeepsItsNameAndPermissions) {
    write("Prog.C", "old");
    fs::permissions(host("Prog.C"), static_cast<fs::perms>(0640));
    auto handle = files_->create_replacement("PROG.C");
    ASSERT_TRUE(handle.ok());
    EXPECT_EQ(*files_->write(*handle, bytes_of("new text")), 8u);
    // The writes go somewhere else until the commit, so a reader of the file sees the old text or
    // the new, not a mixture.
    EXPECT_EQ(contents("Prog.C"), "old") << "untouched until the commit";
    EXPECT_EQ(files_->commit_replacement(*handle, ""), DosError::none);
    EXPECT_EQ(host_names(), std::vector<std::string>{"Prog.C"});
    EXPECT_EQ(contents("Prog.C"), "new text");
    EXPECT_EQ(perms(host("Prog.C")), static_cast<fs::perms>(0640));
    // The commit used up the handle, so a second commit must not find it.
    EXPECT_EQ(files_->commit_replacement(*handle, ""), DosError::invalid_handle);
}

TEST_F(Replacement, WritesThroughASymbolicLink) {
    write("real/target.txt", "old");
    // The link text is relative, so it has to be resolved from the directory of the link, not from
    // the working directory of the process.
    fs::create_symlink("real/target.txt", host("link.txt"));
    EXPECT_EQ(save("LINK.TXT", "through"), DosError::none);
    EXPECT_TRUE(fs::is_symlink(host("link.txt")));
    EXPECT_EQ(contents("real/target.txt"), "through");
    // The replacement must leave no temporary file beside the target, which is in another
    // directory than the link.
    EXPECT_EQ(host_names("real"), std::vector<std::string>{"target.txt"});
    // An absolute link outside the drive, too.
    std::ofstream(top_ / "elsewhere" / "far.txt") << "far";
    fs::create_symlink(top_ / "elsewhere" / "far.txt", host("far.txt"));
    EXPECT_EQ(save("FAR.TXT", "near"), DosError::none);
    EXPECT_EQ(read_host(top_ / "elsewhere" / "far.txt"), "near");
}

TEST_F(Replacement, KeepsTheOldFileAsBackup) {
    write("prog.c", "first");
    write("prog.bkp", "older backup");
    // An older backup under that name is overwritten: prog.bkp goes from "older backup" to
    // "first".
    EXPECT_EQ(save("PROG.C", "second", "PROG.BKP"), DosError::none);
    EXPECT_EQ(contents("prog.c"), "second");
    EXPECT_EQ(contents("prog.bkp"), "first");
    // The backup may be given as a full path with another base name. prog.bkp is not touched this
    // time and still exists in the listing below.
    EXPECT_EQ(save("PROG.C", "third", "C:\\README.BKP"), DosError::none);
    EXPECT_EQ(contents("readme.bkp"), "second");
    EXPECT_EQ(host_names(), (std::vector<std::string>{"prog.bkp", "prog.c", "readme.bkp"}));
    // A file that is its own backup name keeps no backup.
    EXPECT_EQ(save("PROG.BKP", "own", "PROG.BKP"), DosError::none);
    EXPECT_EQ(contents("prog.bkp"), "own");
    // A new file has nothing to keep.
    EXPECT_EQ(save("NEW.C", "n", "NEW.BKP"), DosError::none);
    EXPECT_FALSE(fs::exists(host("new.bkp")));
}

TEST_F(Replacement, AbandoningLeavesTheFileAlone) {
    write("prog.c", "kept");
    auto handle = files_->create_replacement("PROG.C");
    ASSERT_TRUE(handle.ok());
    files_->write(*handle, bytes_of("lost"));
    files_->abandon_replacement(*handle);
    // Closing the handle without a commit has to discard the replacement just as abandoning it
    // does.
    auto closed = files_->create_replacement("PROG.C");
    ASSERT_TRUE(closed.ok());
    EXPECT_EQ(files_->close(*closed), DosError::none);
    EXPECT_EQ(host_names(), std::vector<std::string>{"prog.c"});
    EXPECT_EQ(contents("prog.c"), "kept");
    EXPECT_EQ(files_->create_replacement("NODIR\\PROG.C").error(), DosError::path_not_found);
    fs::create_directory(host("dir"));
    EXPECT_EQ(files_->create_replacement("DIR").error(), DosError::access_denied);
}

TEST_F(Replacement, AFailureAtAnyStepLeavesFileAndBackupAsTheyWere) {
    using Step = HostFileSystem::CommitStep;
    // The file, its backup and its mode are written afresh for each step, so no round depends on
    // the one before. The step number is printed with a failure to show which round it was.
    for (const auto step : {Step::flush, Step::backup, Step::replace, Step::keep_backup}) {
        write("prog.c", "original");
        write("prog.bkp", "backup");
        // An unusual mode, so that a file put back with default permissions would be noticed.
        fs::permissions(host("prog.c"), static_cast<fs::perms>(0604));
        files_->fail_commit_at(step);
        EXPECT_NE(save("PROG.C", "replacement", "PROG.BKP"), DosError::none) << static_cast<int>(step);
        EXPECT_EQ(contents("prog.c"), "original") << static_cast<int>(step);
        EXPECT_EQ(contents("prog.bkp"), "backup") << static_cast<int>(step);
        EXPECT_EQ(perms(host("prog.c")), static_cast<fs::perms>(0604)) << static_cast<int>(step);
        // Exactly two names may remain: neither the replacement nor a set-aside copy of the old
        // backup may be left over.
        EXPECT_EQ(host_names(), (std::vector<std::string>{"prog.bkp", "prog.c"})) << static_cast<int>(step);
    }
    // With the forced failure switched off, the same save succeeds, which shows that the errors
    // above came from the chosen steps.
    files_->fail_commit_at(Step::none);
    EXPECT_EQ(save("PROG.C", "replacement", "PROG.BKP"), DosError::none);
    EXPECT_EQ(contents("prog.bkp"), "original");
}

// The replacement goes to its file in large pieces; what reaches the file is every byte written,
// in order, whatever the sizes of the writes, and the file pointer counts them all.
TEST_F(Replacement, ManySmallWritesReachTheFileWholeAndInOrder) {
    write("big.txt", "old");
    auto handle = files_->create_replacement("BIG.TXT");
    ASSERT_TRUE(handle.ok());
    std::string expected;
    for (int piece = 0; expected.size() < 700'000; ++piece) {
        // Sizes run from 1 to at most 7001 bytes in an uneven pattern: piece 0 has 1 byte, piece 1
        // has 38 and piece 50 has 1851. The letter changes with each piece, so lost or swapped
        // pieces show up in the comparison.
        const std::string text(static_cast<std::size_t>(1 + piece * 37 % 7001), static_cast<char>('a' + piece % 26));
        ASSERT_EQ(*files_->write(*handle, bytes_of(text)), text.size());
        expected += text;
        if (piece == 50) {
            // A seek by 0 from the current place just reports it. After piece 50 it must be
            // 47,226, counting bytes that may not have reached the file yet.
            EXPECT_EQ(*files_->seek(*handle, 0, platform::SeekFrom::current), expected.size());
        }
    }
    EXPECT_EQ(contents("big.txt"), "old") << "untouched until the commit";
    EXPECT_EQ(files_->commit_replacement(*handle, ""), DosError::none);
    EXPECT_EQ(contents("big.txt"), expected);
    EXPECT_EQ(host_names(), std::vector<std::string>{"big.txt"});
}

// A replacement the file system does not take in full (here a file size limit, as a full disk
// would) fails at a write or at the latest at the commit, never later than the bytes it lost,
// and the file stays as it was with nothing left beside it.
TEST_F(Replacement, APieceTheFileDoesNotTakeFailsTheSave) {
    write("big.txt", "old");
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error instead.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    limited.rlim_cur = 100'000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    auto handle = files_->create_replacement("BIG.TXT");
    bool write_failed = false;
    if (handle.ok()) {
        const std::string piece(7000, 'x');
        // Fourteen pieces make 98,000 bytes and the fifteenth would pass the limit. Because writes
        // are gathered into larger pieces, the failure may show up later, but well before 350,000
        // bytes. A short count is a failure too.
        for (int i = 0; i < 50 && !write_failed; ++i) {
            const auto put = files_->write(*handle, bytes_of(piece));
            write_failed = !put.ok() || *put != piece.size();
        }
    }
    // The commit is tried even after a failed write, because it must refuse and clear up a
    // replacement that is known to be incomplete.
    const DosError committed = handle.ok() ? files_->commit_replacement(*handle, "") : DosError::none;

    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    // Checked only after the limit and the signal handler are back, since a failed assertion
    // leaves the test at once and would carry both into the tests that follow.
    ASSERT_TRUE(handle.ok());
    EXPECT_TRUE(write_failed) << "350,000 bytes cannot all have gone to the file";
    EXPECT_NE(committed, DosError::none);
    EXPECT_EQ(contents("big.txt"), "old");
    EXPECT_EQ(host_names(), std::vector<std::string>{"big.txt"});
}

// A write of no bytes still ends the file at the file pointer, after the bytes written before it.
TEST_F(Replacement, AnEmptyWriteEndsTheFileAfterWhatWasWritten) {
    auto handle = files_->create_replacement("CUT.TXT");
    ASSERT_TRUE(handle.ok());
    ASSERT_EQ(*files_->write(*handle, bytes_of("keep this, not that")), 19u);
    // Position 9 is just behind "keep this". The 19 bytes written before must count as written
    // when the empty write cuts the file there.
    ASSERT_EQ(*files_->seek(*handle, 9, platform::SeekFrom::start), 9u);
    EXPECT_EQ(*files_->write(*handle, bytes_of("")), 0u);
    EXPECT_EQ(files_->commit_replacement(*handle, ""), DosError::none);
    EXPECT_EQ(contents("cut.txt"), "keep this");
}

TEST_F(Replacement, NoPermissionRefusesTheSave) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    write("locked/prog.c", "original");
    fs::permissions(host("locked"), static_cast<fs::perms>(0555));
    // Nothing can be created in a directory of mode 0555, and the caller learns this before
    // writing any text.
    EXPECT_EQ(files_->create_replacement("LOCKED\\PROG.C").error(), DosError::access_denied);
    EXPECT_EQ(contents("locked/prog.c"), "original");
    write("readonly.c", "original");
    fs::permissions(host("readonly.c"), static_cast<fs::perms>(0444));
    // Here the directory is writable, so renaming a new file over the old one would work. The
    // refusal has to come from the mode of the file itself.
    EXPECT_EQ(files_->create_replacement("READONLY.C").error(), DosError::access_denied);
    EXPECT_EQ(contents("readonly.c"), "original");
}

TEST_F(Replacement, ANewLongNamedFileIsSavedUnderTheNameGiven) {
    const auto dos = files_->map_argument("Project Plan.markdown");
    // The file is new, so the backup name given here must not appear in the directory. The second
    // save finds the file again through its alias.
    EXPECT_EQ(save(dos, "plan", "C:\\PROJ~BKP.BKP"), DosError::none);
    EXPECT_EQ(host_names(), std::vector<std::string>{"Project Plan.markdown"});
    EXPECT_EQ(save(dos, "plan 2"), DosError::none);
    EXPECT_EQ(contents("Project Plan.markdown"), "plan 2");
}

}  // namespace
}  // namespace talvek::host
