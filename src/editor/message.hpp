#pragma once
// The messages of the message row by their role; console/messages.hpp holds their records.
#include <cstdint>

namespace talvek {

// Every message record by its role. The error records come first (showing one sounds the
// alarm), the informational records after them (shown silently).
enum class Message : std::uint8_t {
    // --- error records ---
    line_full,                // typing in insert mode into a full line or command field
    wrong_context,            // a line key or F9 where it does not apply
    name_rule,                // the file name breaks a naming rule (or does not fit the path)
    path_not_found,           // the directory of the name does not exist
    file_not_found,           // the file does not exist (at load: "STARTING NEW FILE" instead)
    open_refused,             // the file exists but cannot be opened
    empty_file,               // the file is empty (0 or 1 byte)
    control_byte,             // the file holds control bytes (insert refused, or a seek failed)
    opening_line_limit,       // the file has more lines than the line table holds: the rest is kept
    opening_memory_limit,     // the file does not fit in memory: the rest is kept
    adding_line_limit,        // no more lines can be added: the line table is full
    adding_memory_limit,      // no more lines can be added: memory is full
    save_failure,             // the file could not be written
    printer_timeout,          // the printer does not answer
    printer_error,            // the printer reports an error
    trailing_text,            // something follows a complete command
    unknown_command,          // the word is not a command
    raw_view_refusal,         // the file is in raw view: only finds are allowed
    no_text,                  // the command needs lines and the text has none
    invalid_word,             // the word after the command is not one it takes
    incomplete_command,       // the command lacks an operand
    move_into_range,          // move target inside the range moved
    copy_into_range,          // copy target inside the range copied
    memory_full,              // memory is full
    nothing_to_restore,       // no deleted lines to restore
    open_string,              // a quoted string is not closed
    empty_search_string,      // "" as search string
    no_search_string,         // F9 before any search string was given
    memory_out_cancelled,     // memory ran out while changing all: command cancelled
    unassigned_key,           // a key without a function
    not_available,            // F10 or Shift+F10 where it does not apply
    not_while_adding,         // a line key while lines are being added
    too_long,                 // the line would be longer than the maximum
    no_line_above,            // Shift+F7 on line 1
    kept_whole,               // a change to a line loaded longer than the longest line
    changed_on_disk,          // F8 found the file written by someone else: F8 again saves over it
    // --- informational records ---
    right_limit,              // the cursor cannot move further right
    saving,                   // F8 is saving the text
    saved,                    // F8 has saved; F8 again closes the file
    no_changes,               // F8 found nothing to save; F8 again closes the file
    printing,                 // printing is running
    top_of_data,              // nothing above the first line (or the first entry of the list)
    end_of_data,              // nothing below the last line, no lines, no further changed line
    unsaved_changes,          // Shift+F8 on a changed text: Shift+F10 drops the changes
    list_left,                // the file list was left with F8
    no_files,                 // the file list found no file
    starting_new_file,        // "STARTING NEW FILE"
    loading,                  // a load is running
    ended_unchanged,          // the file was closed unchanged
    changes_dropped,          // the file was closed and its changes dropped
    shown_as_bytes,           // the file is not UTF-8 of code page 437 characters: shown as bytes
    // A key in raw view is refused with the same record as a command in raw view.
    read_only = raw_view_refusal,
};

inline constexpr int message_count = 51;
inline constexpr int error_message_count = 36;

constexpr bool is_error_message(Message message) {
    return static_cast<int>(message) < error_message_count;
}

}  // namespace talvek
