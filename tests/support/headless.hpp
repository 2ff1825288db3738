#pragma once
// A headless PC for tests: the editor runs on it step by step. It runs until it asks for a key
// while the queue is empty; then the test looks at the screen and files and types more.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/machine.hpp"

namespace talvek::test {

// Key words as the enhanced keyboard gives them.
namespace key {
using platform::KeyWord;
inline constexpr KeyWord enter = 0x1C0D, esc = 0x011B, backspace = 0x0E08, tab = 0x0F09,
                         shift_tab = 0x0F00, ctrl_enter = 0x1C0A, keypad_enter = 0xE00D;
inline constexpr KeyWord f1 = 0x3B00, f2 = 0x3C00, f3 = 0x3D00, f4 = 0x3E00, f5 = 0x3F00, f6 = 0x4000,
                         f7 = 0x4100, f8 = 0x4200, f9 = 0x4300, f10 = 0x4400, f11 = 0x8500, f12 = 0x8600;
inline constexpr KeyWord shift_f1 = 0x5400, shift_f2 = 0x5500, shift_f3 = 0x5600, shift_f4 = 0x5700,
                         shift_f5 = 0x5800, shift_f6 = 0x5900, shift_f7 = 0x5A00, shift_f8 = 0x5B00,
                         shift_f9 = 0x5C00, shift_f10 = 0x5D00, ctrl_f1 = 0x5E00;
inline constexpr KeyWord home = 0x47E0, up = 0x48E0, pgup = 0x49E0, left = 0x4BE0, right = 0x4DE0,
                         end = 0x4FE0, down = 0x50E0, pgdn = 0x51E0, ins = 0x52E0, del = 0x53E0;
inline constexpr KeyWord ctrl_left = 0x73E0, ctrl_right = 0x74E0, ctrl_end = 0x75E0, ctrl_pgdn = 0x76E0,
                         ctrl_home = 0x77E0, ctrl_pgup = 0x84E0;
// The key word of a typed character (letters, digits, punctuation of a US keyboard).
KeyWord typed(std::uint8_t character);
}  // namespace key

struct MachineOptions {
    platform::Paragraphs memory = 73264;  // paragraphs the line store may use
    std::uint8_t video_mode = 3;
    std::uint8_t display_code = 8;
    platform::DateTime clock{2026, 12, 22, 2, 9, 30, 0, 0};
    std::optional<std::vector<std::uint8_t>> settings_file;  // its bytes; none: no file
    // When not 0: the bytes of a stretch the DOS memory places its blocks and the file's bytes
    // in, as the program's own memory does (zero at first).
    std::size_t memory_stretch = 0;
};

class HeadlessMachine {
public:
    explicit HeadlessMachine(MachineOptions options = {});
    ~HeadlessMachine();
    HeadlessMachine(const HeadlessMachine&) = delete;
    HeadlessMachine& operator=(const HeadlessMachine&) = delete;

    // The start-up directory: drive C:.
    const std::filesystem::path& dir() const { return dir_; }
    // Writes a file into the start-up directory (before or between steps).
    void write_file(const std::string& relative, std::string_view bytes);
    std::string file(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    const std::filesystem::path& settings_path() const { return settings_path_; }

    // Starts the program with a host path argument (empty: none), as main would, and runs it
    // until it waits for a key or ends.
    void start(const std::string& argument = "");
    // Starts with a command tail exactly as DOS would pass it.
    void start_with_tail(const std::string& tail);

    // Queues keys and runs until the editor waits for a key with the queue empty, or ends.
    void press(platform::KeyWord key, int times = 1);
    void type(std::string_view text);
    // What a terminal reports beside keys, each followed by a run: a paste of `text` (bytes in
    // code page 437, line breaks as given); a mouse event, lost as a terminal would not send it
    // while the editor has the mouse off; a left click (2 clicks: a double click) on a cell;
    // the wheel turned up or down over a cell.
    void paste(std::string_view text);
    void mouse(platform::MouseEvent event);
    void click(int row, int column, int clicks = 1);
    void wheel(bool up, int row = 10, int column = 40);
    // Whether the editor has the mouse reported (the terminal's mouse mode).
    bool mouse_reported() const;
    // Queues keys without running: they wait in the keyboard buffer.
    void queue(platform::KeyWord key);
    void run();
    // No key will come any more, as after a hang-up or a signal to end: the editor's next read
    // of a key ends the program (rescuing unsaved text); runs until it has ended.
    void end_input();

    // The screen: 25 rows of glyphs (UTF-8) and the attribute of each cell.
    std::string row(int r) const;
    std::string screen() const;  // 25 rows, each followed by '\n'
    std::string text(int r, int column, int length) const;
    std::uint8_t attr(int r, int column) const;
    std::uint8_t character(int r, int column) const;
    platform::CursorPosition cursor() const;

    bool ended() const { return ended_; }
    int exit_code() const { return exit_code_; }
    int alarms() const;
    // The rate code last given to the typematic service (0 until one is set).
    std::uint8_t typematic_rate() const;
    std::string dos_output() const;

    // The printer ports LPT1..LPT3 (0..2): the jobs they were sent (one per print command), the
    // bytes of a job not yet ended, how often they were initialised; by default a port is ready.
    const std::vector<std::string>& print_jobs(int port) const;
    std::string unfinished_print_job(int port) const;
    int printer_initialisations(int port) const;
    // The status that initialising returns, e.g. time-out 01h.
    void set_printer_initialise_status(int port, std::uint8_t status);
    // The port accepts this many more bytes, then every byte returns an I/O error.
    void fail_printer_after(int port, std::size_t bytes);
    // Every job ended on the port fails to be handed over; the status then shows an I/O error.
    void fail_print_job_hand_over(int port);

    platform::Machine& machine() { return *machine_; }
    platform::Video& video();
    platform::Memory& memory();
    platform::FileSystem& files();
    // Replaces the file service (for fault injection); the new one must outlive the run.
    void use_files(platform::FileSystem& files);

private:
    struct Parts;
    void launch(std::string tail);
    void wait_until_idle();

    std::filesystem::path dir_;
    std::filesystem::path settings_path_;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<platform::Machine> machine_;
    std::thread thread_;
    bool ended_ = false;
    int exit_code_ = -1;
};

// The message area: columns 20 to 59 of row 24, where every message stands.
std::string message_area(const HeadlessMachine& machine);

}  // namespace talvek::test
