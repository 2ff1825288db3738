#pragma once
// The editor's whole state, in one object passed to every operation together with the machine.
// editor/ holds state types only: each header includes the standard library, value types of
// platform/ and text/, and other state headers, never a behaviour header.
#include "editor/adding_state.hpp"
#include "editor/ascii_chart_state.hpp"
#include "editor/calculator_memory.hpp"
#include "editor/command_field.hpp"
#include "editor/console_state.hpp"
#include "editor/file_state.hpp"
#include "editor/flags.hpp"
#include "editor/load_state.hpp"
#include "editor/print_state.hpp"
#include "editor/search_state.hpp"
#include "editor/settings_record.hpp"
#include "editor/settings_screen_state.hpp"
#include "editor/source_text.hpp"
#include "editor/startup_env.hpp"
#include "editor/window.hpp"
#include "editor/working_copy.hpp"
#include "platform/machine.hpp"
#include "text/line_store.hpp"

namespace talvek {

struct Editor {
    explicit Editor(platform::Machine& machine_) : machine(machine_) {}
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    platform::Machine& machine;
    StartupEnv env{};
    StateFlags flags{};
    FileState file{};
    SettingsRecord settings{};
    SettingsImage settings_image = empty_settings_image();  // the settings file as last read
    ConsoleState console{};
    CommandField command{};
    WindowState window{};
    WorkingCopy working{};
    LineStore store{machine.memory};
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
