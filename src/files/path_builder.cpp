#include "files/path_builder.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "editor/editor.hpp"

namespace talvek {
namespace {

// Characters that no DOS file name may hold.
constexpr std::string_view forbidden_characters = "\"/[]:|<>+=;,";
constexpr int base_name_room = 8;
constexpr int extension_room = 3;

constexpr std::uint8_t upper_case(std::uint8_t c) {
    return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// The state of the path component being copied.
struct Component {
    int characters = 0;  // before the dot, or after it once the extension has begun
    bool in_extension = false;
    void restart() { *this = {}; }
};

enum class Step : std::uint8_t { go_on, name_ended, invalid };

// Copies one character of the name into the path by the naming rules.
Step copy_name_character(std::uint8_t c, Component& component, bool& wildcard, PathBuffer& path) {
    c = upper_case(c);
    if (c < ' ') return Step::invalid;
    if (c == ' ') return Step::name_ended;
    if (forbidden_characters.find(static_cast<char>(c)) != std::string_view::npos) return Step::invalid;
    if (c == '.') {
        if (component.in_extension || component.characters == 0) return Step::invalid;
        component.in_extension = true;
        component.characters = 0;
    } else if (c == '\\') {
        if (component.in_extension || component.characters == 0) return Step::invalid;
        component.restart();
    } else {
        if (c == '*' || c == '?') wildcard = true;
        const int room = component.in_extension ? extension_room : base_name_room;
        if (component.characters >= room) return Step::invalid;
        ++component.characters;
    }
    const char text = static_cast<char>(c);
    if (!path.append({&text, 1})) return Step::invalid;
    if (c == '\\') path.name_position = path.length;
    return Step::go_on;
}

bool starts_with_drive(std::span<const std::uint8_t> name) {
    return name.size() >= 3 && name[1] == ':' && name[2] == '\\';
}

}  // namespace

PathOutcome build_path(std::span<const std::uint8_t> name, char startup_drive, std::string_view current_directory,
                       PathBuffer& path) {
    path = PathBuffer{};
    std::span<const std::uint8_t> rest = name;
    if (starts_with_drive(name)) {
        const char drive[] = {static_cast<char>(upper_case(name[0])), ':', '\\'};
        path.append({drive, 3});
        rest = name.subspan(3);
    } else {
        const char drive[] = {startup_drive, ':', '\\'};
        path.append({drive, 3});
        if (!path.append(current_directory)) return PathOutcome::name_rule;
        if (!current_directory.empty() && !path.append("\\")) return PathOutcome::name_rule;
    }
    path.name_position = path.length;

    Component component;
    bool wildcard = false;
    for (const std::uint8_t c : rest) {
        const Step step = copy_name_character(c, component, wildcard, path);
        if (step == Step::invalid) return PathOutcome::name_rule;
        if (step == Step::name_ended) break;
    }

    // A directory, an empty name or a name ending in a dot asks for the list with a pattern.
    if (path.ends_with('\\')) return path.append("*.*") ? PathOutcome::file_list : PathOutcome::name_rule;
    if (path.ends_with('.')) return path.append("*") ? PathOutcome::file_list : PathOutcome::name_rule;
    if (wildcard) return PathOutcome::file_list;
    return path.length <= max_file_path_length ? PathOutcome::file : PathOutcome::name_rule;
}

// The start-up drive is the one the settings file name was given at start-up.
char startup_drive_letter(const Editor& editor) {
    return editor.env.settings_file_name.empty() ? 'C' : editor.env.settings_file_name.front();
}

namespace {

// The name in the work area: everything up to its last non-blank character, so that blanks
// inside a name belong to it.
std::span<const std::uint8_t> typed_name(std::span<const std::uint8_t> area) {
    const auto last = std::find_if(area.rbegin(), area.rend(), [](std::uint8_t c) { return c != ' '; });
    return area.first(static_cast<std::size_t>(area.rend() - last));
}

bool holds(std::span<const std::uint8_t> name, std::string_view characters) {
    return std::any_of(name.begin(), name.end(),
                       [&](std::uint8_t c) { return characters.find(static_cast<char>(c)) != std::string_view::npos; });
}

// A DOS path built by the naming rules, as typed or after the current directory.
PathOutcome build_dos_path(Editor& editor, std::span<const std::uint8_t> name) {
    const char drive = startup_drive_letter(editor);
    if (starts_with_drive(name)) return build_path(name, drive, {}, editor.load.path);
    auto directory = editor.machine.files.current_directory(0);
    if (!directory) return PathOutcome::path_not_found;
    return build_path(name, drive, *directory, editor.load.path);
}

// A name that is no DOS name (too long, blanks, characters DOS forbids) names a host file or
// directory: the machine gives its DOS path, with aliases, which must then fit as any path must.
PathOutcome build_host_name_path(Editor& editor, std::span<const std::uint8_t> name) {
    const std::string_view typed(reinterpret_cast<const char*>(name.data()), name.size());
    const auto mapped = editor.machine.files.map_typed_name(typed);
    if (!mapped) return mapped.error() == platform::DosError::path_not_found ? PathOutcome::path_not_found : PathOutcome::name_rule;
    const std::span<const std::uint8_t> dos(reinterpret_cast<const std::uint8_t*>(mapped->data()), mapped->size());
    return build_path(dos, startup_drive_letter(editor), {}, editor.load.path);
}

}  // namespace

PathOutcome build_path(Editor& editor) {
    auto& name = editor.load.name;
    name.back() = ' ';
    const auto typed = typed_name(name);
    // Characters from 80h up stand for the UTF-8 of host names, which no DOS name matches.
    const bool accented = std::any_of(typed.begin(), typed.end(), [](std::uint8_t c) { return c >= 0x80; });
    if (!holds(typed, " ") && !accented) {
        const PathOutcome outcome = build_dos_path(editor, typed);
        // Wildcards are always DOS patterns for the file list.
        if (outcome != PathOutcome::name_rule || holds(typed, "*?")) return outcome;
    } else if (holds(typed, "*?")) {
        return accented ? build_dos_path(editor, typed) : PathOutcome::name_rule;
    }
    return build_host_name_path(editor, typed);
}

}  // namespace talvek
