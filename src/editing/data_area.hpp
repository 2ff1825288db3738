#pragma once
// The data-area key loop: how it is entered and what it hands back.
#include <optional>

#include "editing/key_tables.hpp"
#include "platform/keyboard.hpp"

namespace talvek {

struct Editor;

// How the data area takes over from the command field.
struct DataAreaEntry {
    enum class Kind : std::uint8_t {
        position,   // on the current line, the cursor where it stands (Enter, a found text)
        hand_back,  // a key handed back in the field that the data area carries out (`code`, `key`)
        mouse,      // a click on a line of the text (`mouse`)
    };
    Kind kind = Kind::position;
    editing::HandBack code = editing::HandBack::home;
    platform::KeyWord key = 0;
    platform::MouseEvent mouse{};
};

// Why the data area gave control back.
struct DataAreaExit {
    enum class Kind : std::uint8_t {
        to_field,     // Esc, a click on the field, an emptied text: the command field takes over
        file_closed,  // a closing key closed the file
    };
    Kind kind = Kind::to_field;
    // A click on the command field: the field's cursor position it asked for.
    std::optional<int> field_cursor{};
};

DataAreaExit edit_data_area(Editor& editor, const DataAreaEntry& entry = {});

}  // namespace talvek
