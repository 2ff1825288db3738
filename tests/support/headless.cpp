/*
 * Runs the real editor on a thread of its own against simulated devices and a temporary directory,
 * in lockstep with the test. The test feeds the key buffer in Shared, wakes the editor and blocks
 * in wait_until_idle until the editor has used up its input and waits again, or has ended. Input
 * and the state of the hand-over are guarded by one mutex; screen, printer and speaker are read
 * without it, because the editor stands still whenever the test has control. One of the start
 * methods must come before the first run, and a machine serves a single run, since the finished
 * flag is never cleared.
 */
#include "support/headless.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "host/host_files.hpp"
#include "host/host_settings.hpp"
#include "platform/key_buffer.hpp"
#include "startup/run.hpp"
#include "terminal/cp437.hpp"

namespace talvek::test {
namespace {

// Thrown inside the editor's thread when the test is over while the editor still waits for a key.
struct MachineStopped {};

// Both threads wait on the one condition variable, the editor for input and the test for idleness,
// so each change is announced with notify_all.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    platform::KeyBuffer keys;  // what the test typed, pasted and clicked
    bool mouse_on = true;  // what the editor last asked of the mouse
    bool waiting = false;   // the editor waits for a key and the queue is empty
    bool finished = false;  // the program has ended
    bool stopping = false;
};

class QueueKeyboard final : public platform::Keyboard {
public:
    explicit QueueKeyboard(Shared& shared) : shared_(shared) {}

    std::optional<platform::KeyWord> key_status(platform::KeyService service) override {
        std::lock_guard lock(shared_.mutex);
        return shared_.keys.key_status(service);
    }

    // Pastes and mouse events met on the way to the next key are taken from the buffer and
    // dropped.
    platform::KeyWord read_key(platform::KeyService service) override {
        for (;;) {
            platform::InputEvent event = read_input(service);
            if (const auto* key = std::get_if<platform::KeyWord>(&event)) return *key;
        }
    }

    platform::InputEvent read_input(platform::KeyService service) override {
        std::unique_lock lock(shared_.mutex);
        for (;;) {
            // Input is taken before stopping is looked at, so events already queued are still
            // handed out when the machine is being destroyed.
            if (auto event = shared_.keys.take_input(service)) return std::move(*event);
            if (shared_.stopping) throw MachineStopped{};
            // The mutex stays held from here until wait releases it, so the test cannot see
            // waiting set before the editor is really ready to be woken.
            shared_.waiting = true;
            shared_.changed.notify_all();
            shared_.changed.wait(lock, [&] { return !shared_.keys.empty() || shared_.stopping || shared_.keys.input_ended(); });
            shared_.waiting = false;
        }
    }

    bool store_keystroke(platform::KeyWord key) override {
        std::lock_guard lock(shared_.mutex);
        return shared_.keys.store_keystroke(key);
    }

    // Stored without the mutex: the editor's thread writes the codes, and the test reads the rate
    // after a run has handed control back.
    void set_typematic(std::uint8_t delay, std::uint8_t rate) override {
        delay_code = delay;
        rate_code = rate;
    }
    void restore_typematic() override { restored = true; }

    // As a terminal: mouse reports stop coming while they are off.
    void report_mouse(bool on) override {
        std::lock_guard lock(shared_.mutex);
        shared_.mouse_on = on;
    }

    std::uint8_t delay_code = 0, rate_code = 0;
    bool restored = false;

private:
    Shared& shared_;
};

// Time stands still during a run, so whatever the editor derives from the clock is the same each
// time.
class FixedClock final : public platform::Clock {
public:
    explicit FixedClock(platform::DateTime time) : time_(time) {}
    platform::DateTime now() override { return time_; }

private:
    platform::DateTime time_;
};

// Collects what each port was sent; every port is attached and ready.
// Records what each port is sent, job by job. A port answers as the test set it up: its
// initialisation status, and an I/O error on the byte after a given count.
class RecordingPrinter final : public platform::Printer {
public:
    static constexpr std::uint8_t ready = platform::printer_status::selected | platform::printer_status::not_busy;
    struct Port {
        std::uint8_t initialise_status = ready;
        // With 3, three bytes are accepted and the fourth is refused and not recorded. The status
        // shows the error as soon as the third is in.
        std::optional<std::size_t> fail_after;  // bytes accepted before the I/O error
        std::size_t accepted = 0;
        int initialisations = 0;
        bool job_hand_over_fails = false;  // ending a job fails, as a spooler that refuses it
        bool job_failed = false;           // reported by the status until the next byte
        std::string job;  // the job being sent
        std::vector<std::string> jobs;
    };
    std::uint8_t initialise(int port) override {
        auto& p = at(port);
        ++p.initialisations;
        return p.initialise_status;
    }
    std::uint8_t print(int port, std::uint8_t byte) override {
        auto& p = at(port);
        // A failed hand-over is forgotten here even if this byte is then refused.
        p.job_failed = false;
        if (p.fail_after && p.accepted >= *p.fail_after) return ready | platform::printer_status::io_error;
        ++p.accepted;
        p.job.push_back(static_cast<char>(byte));
        return ready;
    }
    std::uint8_t status(int port) override {
        auto& p = at(port);
        const bool failing = p.job_failed || (p.fail_after && p.accepted >= *p.fail_after);
        return failing ? ready | platform::printer_status::io_error : ready;
    }
    // The job is recorded even when its hand-over fails, and an empty one counts too. The clear is
    // needed because a moved-from string has no guaranteed content.
    void end_job(int port) override {
        auto& p = at(port);
        p.job_failed = p.job_hand_over_fails;
        p.jobs.push_back(std::move(p.job));
        p.job.clear();
    }
    // The port must be 0 to 2; the index is not checked.
    Port& at(int port) { return ports[static_cast<std::size_t>(port)]; }
    std::array<Port, 3> ports;
};

class CountingSpeaker final : public platform::Speaker {
public:
    void alarm(std::uint16_t length, std::uint16_t) override {
        // An alarm of length 0 is not counted.
        if (length > 0) ++count;
    }
    int count = 0;
};

class TestDos final : public platform::Dos {
public:
    void print_text(std::string_view text) override { output += text; }
    std::string command_tail() override { return tail; }
    std::string tail;
    std::string output;
};

// create_directory returns false for a name that exists already, so another is drawn and test
// processes running side by side do not share a directory.
std::filesystem::path make_temp_dir() {
    std::random_device random;
    for (;;) {
        auto path = std::filesystem::temp_directory_path() /
                    ("talvek-test-" + std::to_string(random()) + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(path, error)) return path;
    }
}

}  // namespace

platform::KeyWord key::typed(std::uint8_t character) {
    // Scan codes of the US layout for the characters a test types; others get scan code 0.
    static constexpr const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static constexpr const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    // Scan code of the first key in each row; the others follow by position. For 'd', row 2 and
    // index 2, it is 0x1E + 2 = 0x20, and 'D' gets the same. The last row starts with the
    // backslash, one code before 'z' at 0x2C.
    static constexpr std::uint8_t first_scan[] = {0x02, 0x10, 0x1E, 0x2B};
    if (character == ' ') return 0x3920;
    for (int r = 0; r < 4; ++r) {
        // Only the unshifted row is tested for its end, so both strings of a pair must have the
        // same length.
        for (int i = 0; rows[r][i] != 0; ++i) {
            if (rows[r][i] == character || shifted[r][i] == character) {
                return platform::key_word(static_cast<std::uint8_t>(first_scan[r] + i), character);
            }
        }
    }
    return platform::key_word(0, character);
}

// Members are initialised in the order of their declaration, so shared must stand before keyboard
// and stretch before memory, which are built from them.
struct HeadlessMachine::Parts {
    Parts(const MachineOptions& options, const std::filesystem::path& dir, const std::filesystem::path& settings)
        : video(options.video_mode, options.display_code),
          keyboard(shared),
          stretch(options.memory_stretch, 0),
          memory(0x0800, options.memory + 0x11 + 20, stretch),
          files(dir),
          settings_file(settings),
          clock(options.clock) {}
    Shared shared;
    platform::Video video;
    QueueKeyboard keyboard;
    std::vector<std::uint8_t> stretch;
    platform::Memory memory;
    host::HostFileSystem files;
    host::HostSettingsStorage settings_file;
    FixedClock clock;
    RecordingPrinter printer;
    CountingSpeaker speaker;
    TestDos dos;
};

// dir_ first names the temporary root and later its subdirectory "c"; from then on the root is
// dir_.parent_path(). Parts is built after that change because its file service is given the final
// directory.
HeadlessMachine::HeadlessMachine(MachineOptions options) : dir_(make_temp_dir()) {
    std::filesystem::create_directory(dir_ / ".config");
    settings_path_ = dir_ / ".config" / "talvek.dat";
    // An empty vector still creates a file, of no bytes; only an unset option leaves the file out.
    if (options.settings_file) {
        std::ofstream out(settings_path_, std::ios::binary);
        out.write(reinterpret_cast<const char*>(options.settings_file->data()),
                  static_cast<std::streamsize>(options.settings_file->size()));
    }
    // The start-up directory is a directory of its own below the temporary one, so that the
    // settings file is not among the user's files.
    dir_ = dir_ / "c";
    std::filesystem::create_directory(dir_);
    parts_ = std::make_unique<Parts>(options, dir_, settings_path_);
    // Rescue files that cannot go beside their file stay inside the test's directory.
    std::filesystem::create_directory(dir_.parent_path() / "state");
    parts_->files.set_rescue_directory(dir_.parent_path() / "state");
    // Machine refers to the devices in parts_ and does not own them. machine_ is declared after
    // parts_ and is therefore destroyed first.
    machine_ = std::make_unique<platform::Machine>(platform::Machine{
        parts_->video, parts_->keyboard, parts_->memory, parts_->files, parts_->settings_file,
        parts_->clock, parts_->printer, parts_->speaker, parts_->dos});
}

// An editor still waiting for a key is woken by stopping and leaves run_editor through
// MachineStopped. The join must come before the members go, as the thread uses them and destroying
// a joinable std::thread ends the process.
HeadlessMachine::~HeadlessMachine() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(parts_->shared.mutex);
            parts_->shared.stopping = true;
        }
        parts_->shared.changed.notify_all();
        thread_.join();
    }
    std::error_code error;
    // Removing the parent takes the settings and rescue directories along. With the error code a
    // failed removal does not throw out of the destructor.
    std::filesystem::remove_all(dir_.parent_path(), error);
}

void HeadlessMachine::write_file(const std::string& relative, std::string_view bytes) {
    const auto path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing file reads as an empty string; exists tells the two apart.
std::string HeadlessMachine::file(const std::string& relative) const {
    std::ifstream in(dir_ / relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool HeadlessMachine::exists(const std::string& relative) const {
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing.
    return std::filesystem::exists(std::filesystem::symlink_status(dir_ / relative));
}

void HeadlessMachine::start(const std::string& argument) {
    // The blank is needed because start-up always skips the first character of the tail: "X.TXT"
    // alone would open ".TXT".
    launch(argument.empty() ? std::string{} : " " + parts_->files.map_argument(argument));
}

void HeadlessMachine::start_with_tail(const std::string& tail) { launch(tail); }

void HeadlessMachine::launch(std::string tail) {
    // Set before the thread exists, so no lock is needed.
    parts_->dos.tail = std::move(tail);
    thread_ = std::thread([this] {
        int code = -1;
        try {
            code = run_editor(*machine_);
        } catch (const MachineStopped&) {
            code = -2;
        }
        // The exit code is stored before finished is set, under the same lock, so a test that sees
        // the end also sees the code.
        std::lock_guard lock(parts_->shared.mutex);
        exit_code_ = code;
        parts_->shared.finished = true;
        parts_->shared.changed.notify_all();
    });
    wait_until_idle();
}

// Does not wake the editor; that is left to run, so several keys can be lined up first.
void HeadlessMachine::queue(platform::KeyWord key) {
    std::lock_guard lock(parts_->shared.mutex);
    parts_->shared.keys.feed(key);
}

// The whole text travels as one event, not as keys. The inner block releases the mutex before run,
// which locks it again and would otherwise deadlock.
void HeadlessMachine::paste(std::string_view text) {
    {
        std::lock_guard lock(parts_->shared.mutex);
        parts_->shared.keys.feed(platform::PastedText{std::vector<std::uint8_t>(text.begin(), text.end())});
    }
    run();
}

void HeadlessMachine::end_input() {
    {
        std::lock_guard lock(parts_->shared.mutex);
        parts_->shared.keys.end_input();
    }
    // With the input ended, waiting no longer counts as idle, so this returns only when the
    // program has ended.
    run();
}

void HeadlessMachine::mouse(platform::MouseEvent event) {
    {
        std::lock_guard lock(parts_->shared.mutex);
        // A dropped event still leads to a run, which returns at once if the editor is idle.
        if (parts_->shared.mouse_on) parts_->shared.keys.feed(event);
    }
    run();
}

void HeadlessMachine::click(int row, int column, int clicks) {
    mouse({platform::MouseAction::press, row, column, clicks});
}

void HeadlessMachine::wheel(bool up, int row, int column) {
    mouse({up ? platform::MouseAction::wheel_up : platform::MouseAction::wheel_down, row, column, 1});
}

bool HeadlessMachine::mouse_reported() const {
    std::lock_guard lock(parts_->shared.mutex);
    return parts_->shared.mouse_on;
}

void HeadlessMachine::run() {
    parts_->shared.changed.notify_all();
    wait_until_idle();
}

// Each key is handled completely before the next is queued, unlike type-ahead made with queue.
void HeadlessMachine::press(platform::KeyWord key, int times) {
    for (int i = 0; i < times; ++i) {
        queue(key);
        run();
    }
}

void HeadlessMachine::type(std::string_view text) {
    // Works byte by byte, so a character of several UTF-8 bytes would become several keys. The
    // cast keeps bytes from 0x80 up from turning negative.
    for (const char c : text) press(key::typed(static_cast<std::uint8_t>(c)));
}

void HeadlessMachine::wait_until_idle() {
    std::unique_lock lock(parts_->shared.mutex);
    const bool done = parts_->shared.changed.wait_for(lock, std::chrono::seconds(60), [&] {
        return parts_->shared.finished ||
               (parts_->shared.waiting && parts_->shared.keys.empty() && !parts_->shared.keys.input_ended());
    });
    if (!done) {
        std::fprintf(stderr, "headless machine: the editor neither ended nor asked for a key\n");
        // A stuck editor thread cannot be joined, so the whole test process is ended after 60
        // seconds.
        std::abort();
    }
    ended_ = parts_->shared.finished;
    if (ended_ && thread_.joinable()) {
        lock.unlock();
        // After this join thread_ is no longer joinable, and the destructor has no thread left to
        // stop.
        thread_.join();
    }
}

std::string HeadlessMachine::row(int r) const {
    std::string out;
    // A glyph may take several UTF-8 bytes, so positions in the string are not columns; text picks
    // cells by column.
    for (int c = 0; c < platform::screen_columns; ++c) terminal::append_utf8(out, terminal::cp437_glyph(character(r, c)));
    return out;
}

std::string HeadlessMachine::screen() const {
    std::string out;
    for (int r = 0; r < platform::screen_rows; ++r) out += row(r) + "\n";
    return out;
}

std::string HeadlessMachine::text(int r, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length; ++c) terminal::append_utf8(out, terminal::cp437_glyph(character(r, c)));
    return out;
}

std::uint8_t HeadlessMachine::attr(int r, int column) const { return parts_->video.attribute(r, column); }
std::uint8_t HeadlessMachine::character(int r, int column) const { return parts_->video.character(r, column); }
platform::CursorPosition HeadlessMachine::cursor() const { return parts_->video.cursor(); }
int HeadlessMachine::alarms() const { return parts_->speaker.count; }
std::uint8_t HeadlessMachine::typematic_rate() const { return parts_->keyboard.rate_code; }
std::string HeadlessMachine::dos_output() const { return parts_->dos.output; }
platform::Video& HeadlessMachine::video() { return parts_->video; }
platform::Memory& HeadlessMachine::memory() { return parts_->memory; }
platform::FileSystem& HeadlessMachine::files() { return parts_->files; }

// Must be called before the start, as it destroys the Machine that run_editor is given. files()
// and the mapping of the start argument keep using the original service.
void HeadlessMachine::use_files(platform::FileSystem& files) {
    machine_ = std::make_unique<platform::Machine>(platform::Machine{
        parts_->video, parts_->keyboard, parts_->memory, files, parts_->settings_file,
        parts_->clock, parts_->printer, parts_->speaker, parts_->dos});
}

}  // namespace talvek::test

namespace talvek::test {

// The reference is to the live list, so jobs printed later appear in it; copy it to compare before
// and after.
const std::vector<std::string>& HeadlessMachine::print_jobs(int port) const { return parts_->printer.at(port).jobs; }
std::string HeadlessMachine::unfinished_print_job(int port) const { return parts_->printer.at(port).job; }
int HeadlessMachine::printer_initialisations(int port) const { return parts_->printer.at(port).initialisations; }
void HeadlessMachine::set_printer_initialise_status(int port, std::uint8_t status) {
    parts_->printer.at(port).initialise_status = status;
}
void HeadlessMachine::fail_print_job_hand_over(int port) { parts_->printer.at(port).job_hand_over_fails = true; }
void HeadlessMachine::fail_printer_after(int port, std::size_t bytes) {
    auto& p = parts_->printer.at(port);
    p.fail_after = bytes;
    // Counting starts anew, so bytes printed earlier do not use up the allowance.
    p.accepted = 0;
}

std::string message_area(const HeadlessMachine& machine) { return machine.text(24, 20, 40); }

}  // namespace talvek::test
