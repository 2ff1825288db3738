/*
 * Tests the services around the file system: stored settings, the clock, large-page memory, the
 * home directory lookup, the console side of DOS and the printer ports. The settings and printer
 * tests work in a temporary directory and look at the files that result. Printers read their
 * configuration through a function, so the tests give them a map of variables instead of changing
 * the process environment. A print job runs from its first character to end_job, and its result
 * can be read once end_job has returned.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "host/host_settings.hpp"
#include "host/large_page_memory.hpp"
#include "host/linux_clock.hpp"
#include "host/linux_dos.hpp"
#include "host/linux_printer.hpp"
#include "support/temp_tree.hpp"

namespace talvek::host {
namespace {

namespace fs = std::filesystem;
using platform::DosError;
namespace status = platform::printer_status;

class TempDir : public ::testing::Test {
protected:
    // A missing file gives an empty string, the same as an empty file.
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Must stay ahead of dir_, which is initialised from it.
    test::TempTree tree_{"talvek-services"};
    fs::path dir_ = tree_.path();
};

using SettingsStorage = TempDir;

TEST_F(SettingsStorage, WritesReadsAndRemovesTheFile) {
    // Neither config nor talvek exists yet, so the first write has to create both. Reading or
    // removing before that is file_not_found.
    const auto file = dir_ / "config" / "talvek" / "talvek.dat";
    HostSettingsStorage storage(file);
    EXPECT_EQ(storage.read(1204).error(), DosError::file_not_found);
    EXPECT_EQ(storage.remove(), DosError::file_not_found);

    const std::vector<std::uint8_t> image = {1, 2, 3, 0x9A, 0x1A};
    EXPECT_EQ(storage.write(image), DosError::none);
    // The new directory is open to its owner alone, whatever the umask allows.
    EXPECT_EQ((fs::status(file.parent_path()).permissions() & fs::perms::all), fs::perms::owner_all);
    EXPECT_EQ(*storage.read(1204), image);
    // The argument is an upper limit on the bytes read, not a required size: 1204 gives the whole
    // five-byte image, 3 gives its start.
    EXPECT_EQ(*storage.read(3), (std::vector<std::uint8_t>{1, 2, 3}));

    // Rewriting replaces the whole file and leaves nothing else beside it.
    const std::vector<std::uint8_t> shorter = {7, 8};
    EXPECT_EQ(storage.write(shorter), DosError::none);
    EXPECT_EQ(*storage.read(1204), shorter);
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator{}), 1);

    EXPECT_EQ(storage.remove(), DosError::none);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(SettingsStorage, AFailedWriteLeavesTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    const auto file = dir_ / "talvek.dat";
    HostSettingsStorage storage(file);
    const std::vector<std::uint8_t> image = {0x9A, 0x1A};
    ASSERT_EQ(storage.write(image), DosError::none);
    // The directory can no longer take new entries, though the file itself is still writable.
    // Overwriting it in place would succeed, so the expected failure depends on the new contents
    // first going to another file.
    fs::permissions(dir_, static_cast<fs::perms>(0500));
    EXPECT_NE(storage.write(std::vector<std::uint8_t>{1}), DosError::none);
    // Write permission has to come back, because removing the directory's entries needs it.
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(*storage.read(1204), image);
}

TEST_F(SettingsStorage, AnUnreadableFileIsAnError) {
    fs::create_directories(dir_ / "talvek.dat");  // a directory cannot be read as a file
    HostSettingsStorage storage(dir_ / "talvek.dat");
    EXPECT_FALSE(storage.read(1204).ok());
}

// Sets or unsets an environment variable for one test and puts it back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied because the pointer from getenv may not survive the change that
        // follows. An unset variable leaves old_ empty, which is not the same as one set to an
        // empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, perhaps over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsLocation, FollowsXdgConfigHomeWhenAbsolute) {
    const ScopedEnv home("HOME", "/home/someone");
    struct Case {
        const char* xdg;
        const char* expected;
    };
    const Case cases[] = {
        {"/var/conf", "/var/conf/talvek/talvek.dat"},
        {nullptr, "/home/someone/.config/talvek/talvek.dat"},
        {"relative/conf", "/home/someone/.config/talvek/talvek.dat"},
        {"", "/home/someone/.config/talvek/talvek.dat"},
    };
    for (const auto& c : cases) {
        // Lives for one round of the loop, so each case starts from the original variable. A null
        // value unsets it, and like a relative or empty one leads to the directory under HOME.
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(HostSettingsStorage::default_location(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(LinuxClock, GivesAPlausibleLocalTime) {
    LinuxClock clock;
    const auto now = clock.now();
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    EXPECT_GE(now.year, 2024);
    // Months count from 1 here, unlike those in std::tm, which start at 0.
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_LE(now.weekday, 6);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.hundredths, 99);
    // Unless the day turned between the two readings, the dates agree.
    if (local.tm_hour == now.hour) {
        EXPECT_EQ(now.day, local.tm_mday);
        EXPECT_EQ(now.weekday, local.tm_wday);
    }
}

TEST(LargePageMemory, IsZeroWritableAndOnAHugePageBoundary) {
    // This is 1,172,224 bytes, which has to be rounded up to one huge page of 2 MiB, or 2,097,152
    // bytes.
    const std::size_t size = 73264 * 16;
    LargePageMemory memory(size);
    const auto bytes = memory.bytes();
    ASSERT_EQ(bytes.size(), std::size_t{2} << 20);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes.data()) % (std::uintptr_t{2} << 20), 0u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; }));
    // The first and last bytes are written to show that the rounded-up part is usable as well.
    bytes.front() = 1;
    bytes.back() = 2;
    EXPECT_EQ(bytes.front() + bytes.back(), 3);
    EXPECT_TRUE(LargePageMemory(0).bytes().empty());
}

TEST(HomeInPasswd, FindsTheLineOfTheUser) {
    constexpr std::string_view passwd =
        "root:x:0:0:root:/root:/bin/bash\n"
        "# a comment line\n"
        "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
        "nohome:x:1001:1001:no home::/bin/sh\n"
        "ann:x:1000:1000:Ann,,,:/home/ann:/bin/bash\n"
        "short:x:1002\n"
        "last:x:1003:1003::/home/last";
    const struct {
        unsigned uid;
        const char* home;
    } cases[] = {{0, "/root"}, {1, "/usr/sbin"}, {1000, "/home/ann"}, {1001, ""}, {1002, ""}, {1003, "/home/last"}, {10, ""}, {100, ""}};
    for (const auto& c : cases) EXPECT_EQ(home_in_passwd(passwd, c.uid), c.home) << c.uid;
    EXPECT_EQ(home_in_passwd("", 0), "");
}

TEST(LinuxDos, PrintsUpToTheDollarAndKeepsTheTail) {
    std::string console;
    LinuxDos dos(LinuxDos::tail_for("C:\\NOTES.TXT"), console);
    EXPECT_EQ(dos.command_tail(), " C:\\NOTES.TXT");
    // The DOS print service ends its text at a dollar sign, which is not printed itself.
    dos.print_text("System error$ignored");
    EXPECT_EQ(console, "System error");
    EXPECT_EQ(LinuxDos::tail_for(""), "");
    // A tail is cut to 126 characters; one that is not empty starts with a blank, as the first
    // check shows.
    EXPECT_EQ(LinuxDos::tail_for(std::string(200, 'A')).size(), 126u);
    // Ending the program is an exception here, so control leaves through the caller instead of
    // ending the test process.
    EXPECT_THROW(dos.terminate(0), platform::ProgramEnd);
}

class Printer : public TempDir {
protected:
    // The function looks into env_ at each call and holds a pointer to the fixture, so it must not
    // be used after the fixture is gone. A name missing from the map counts as unset.
    LinuxPrinter::Environment environment() {
        return [this](std::string_view name) -> std::optional<std::string> {
            const auto found = env_.find(std::string(name));
            if (found == env_.end()) return std::nullopt;
            return found->second;
        };
    }
    // Expects every character to be accepted without an I/O error and then ends the job, so it
    // suits only ports that work.
    static void send(LinuxPrinter& printer, int port, std::string_view text) {
        for (const char c : text) {
            EXPECT_EQ(printer.print(port, static_cast<std::uint8_t>(c)) & status::io_error, 0);
        }
        printer.end_job(port);
    }
    // The stream is closed at the end of its statement. That matters because Linux refuses to run
    // a file that is still open for writing.
    void make_executable(const fs::path& path, const std::string& script) {
        std::ofstream(path) << script;
        fs::permissions(path, static_cast<fs::perms>(0755));
    }
    std::map<std::string, std::string> env_;
};

TEST_F(Printer, AppendsJobsToAFile) {
    // Ports count from 0 in the calls and from 1 in the variable names, so LPT2 is port 1.
    env_["TALVEK_LPT2"] = (dir_ / "lpt2.txt").string();
    env_["PATH"] = "";
    LinuxPrinter printer(environment());
    EXPECT_EQ(printer.initialise(1), status::selected | status::not_busy);
    send(printer, 1, "first job\r\n\f");
    send(printer, 1, "second\r\n");
    EXPECT_EQ(contents(dir_ / "lpt2.txt"), "first job\r\n\fsecond\r\n");
    // A long job reaches the file while it is being printed.
    for (int i = 0; i < 5000; ++i) printer.print(1, 'x');
    // The job has not ended yet, so at least 4096 of its 5000 bytes must have been passed on along
    // the way. The final size adds the 20 bytes of the first two jobs.
    EXPECT_GE(contents(dir_ / "lpt2.txt").size(), 4096u);
    printer.end_job(1);
    EXPECT_EQ(contents(dir_ / "lpt2.txt").size(), 20u + 5000u);
}

TEST_F(Printer, PipesJobsIntoACommandWithoutAShell) {
    const auto out = dir_ / "piped.txt";
    env_["TALVEK_LPT1"] = "|tee  -a " + out.string();
    env_["PATH"] = "/usr/bin:/bin";
    LinuxPrinter printer(environment());
    // The bar marks a command, which is split at blanks; two blanks in a row make no empty
    // argument.
    EXPECT_EQ(printer.target_of(0).command, (std::vector<std::string>{"tee", "-a", out.string()}));
    EXPECT_EQ(printer.initialise(0), status::selected | status::not_busy);
    send(printer, 0, "page one\r\n");
    // Read straight after the job, so end_job has to wait until the command has finished.
    EXPECT_EQ(contents(out), "page one\r\n");
    send(printer, 0, "$HOME * ;");  // no shell sees it
    EXPECT_EQ(contents(out), "page one\r\n$HOME * ;");
}

TEST_F(Printer, UnsetPortsUseLpWhenItIsOnThePath) {
    fs::create_directory(dir_ / "bin");
    const auto out = dir_ / "lp-job.txt";
    make_executable(dir_ / "bin" / "lp", "#!/bin/sh\ncat > '" + out.string() + "'\n");
    env_["PATH"] = (dir_ / "bin").string();
    LinuxPrinter printer(environment());
    EXPECT_EQ(printer.target_of(2).command, std::vector<std::string>{"lp"});
    EXPECT_EQ(printer.initialise(2), status::selected | status::not_busy);
    send(printer, 2, "to lp");
    EXPECT_EQ(contents(out), "to lp");

    env_["PATH"] = (dir_ / "nowhere").string();
    LinuxPrinter without_lp(environment());
    // With no variable and no lp on the path, the port behaves like one with nothing attached and
    // reports a time-out, not an I/O error.
    EXPECT_EQ(without_lp.initialise(0), status::time_out);
    EXPECT_EQ(without_lp.print(0, 'x'), status::time_out);
}

TEST_F(Printer, FailuresAreIoErrors) {
    env_["PATH"] = "/usr/bin:/bin";
    env_["TALVEK_LPT1"] = (dir_ / "no-such-dir" / "out.txt").string();
    env_["TALVEK_LPT2"] = "|no-such-command-for-talvek";
    env_["TALVEK_LPT3"] = "|false";
    LinuxPrinter printer(environment());
    // A file that cannot be opened and a command that cannot be found are reported at
    // initialisation, before anything is printed.
    EXPECT_NE(printer.initialise(0) & status::io_error, 0);
    EXPECT_NE(printer.initialise(1) & status::io_error, 0);
    // A command that fails the job: the port's next status or print reports it, once.
    EXPECT_EQ(printer.initialise(2), status::selected | status::not_busy);
    printer.print(2, 'x');
    printer.end_job(2);
    EXPECT_NE(printer.status(2) & status::io_error, 0);
    // The status call has used up the error, so a new job starts normally. That job fails too, and
    // this time the next print reports it.
    EXPECT_EQ(printer.print(2, 'y') & status::io_error, 0);
    printer.end_job(2);
    EXPECT_NE(printer.print(2, 'y') & status::io_error, 0);
    // A command that ends without taking the job: reported while printing, or after the job.
    bool failed = false;
    // The command exits without reading, but a pipe can hold some bytes before a write fails. The
    // loop sends up to 200,000 to get past that, and the check below also accepts an error that
    // shows only after the job.
    for (int i = 0; i < 200000 && !failed; ++i) failed = (printer.print(2, 'z') & status::io_error) != 0;
    printer.end_job(2);
    EXPECT_TRUE(failed || (printer.status(2) & status::io_error) != 0);
    // A port number beyond the configured ones is answered like a port with no printer.
    EXPECT_EQ(printer.initialise(5), status::time_out);
}

}  // namespace
}  // namespace talvek::host
