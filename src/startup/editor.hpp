/*
 * Holds what start-up, the screen, the text and the settings share: construction only binds the
 * machine and takes defaults, and start_up then fills the members in before the main loop runs.
 */
#pragma once
// The editor's whole state, in one object passed to every operation together with the machine.
#include "commands/search_state.hpp"
#include "console/command_field.hpp"
#include "console/console_state.hpp"
#include "console/window.hpp"
#include "console/working_copy.hpp"
#include "editing/adding_state.hpp"
#include "files/load_state.hpp"
#include "files/print_state.hpp"
#include "files/source_text.hpp"
#include "platform/machine.hpp"
#include "settings/settings_record.hpp"
#include "settings/settings_screen.hpp"
#include "startup/file_state.hpp"
#include "startup/flags.hpp"
#include "startup/startup_env.hpp"
#include "text/line_store.hpp"
#include "tools/ascii_chart.hpp"
#include "tools/calculator_memory.hpp"

namespace talvek {

struct Editor {
    explicit Editor(platform::Machine& machine_) : machine(machine_) {}
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Held by reference, so the machine must outlive the editor.
    platform::Machine& machine;
    StartupEnv env{};
    StateFlags flags{};
    FileState file{};
    // detect_display sets colours here before read_settings runs, so that order lets a stored
    // profile win.
    SettingsRecord settings{};
    SettingsImage settings_image = empty_settings_image();  // the settings file as last read
    ConsoleState console{};
    // Start-up copies the command tail's first word here; an end of 0 makes start_editing prompt
    // for a file.
    CommandField command{};
    WindowState window{};
    WorkingCopy working{};
    // Must stay declared after machine and flags, since members are initialised in declaration
    // order and this one uses both.
    LineStore store{machine.memory, flags};
    LoadState load{};
    SourceText source{};
    PrintState print{};
    SearchState search{};
    AddingState adding{};
    AsciiChartState chart{};
    CalculatorMemory calculator{};
    SettingsScreenState settings_screen{};
};

}  // namespace talvek
