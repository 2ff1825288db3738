#include "files/load.hpp"

#include <algorithm>
#include <array>

#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "files/file_list.hpp"
#include "files/line_builder.hpp"
#include "files/path_builder.hpp"
#include "files/source_text.hpp"
#include "files/text_encoding.hpp"

namespace talvek {
namespace {

// Lines of the file being edited carry no origin mark; inserted lines are marked "inserted".
constexpr std::uint8_t origin_for(LoadForm form) { return form == LoadForm::opening ? 0 : 3; }

// Bytes that a file of one byte may hold as no more than its end.
constexpr bool ends_a_file(std::uint8_t b) { return b == 0x1A || b == 0x0D || b == 0x0A; }

struct OpenFile {
    platform::FileHandle handle = 0;
    std::uint32_t size = 0;
};

enum class OpenOutcome : std::uint8_t {
    opened,     // the file is open at its start
    no_file,    // a new or empty text, with its message pending
    refused,    // the message is pending
};

Message message_for_open_error(platform::DosError error) {
    switch (error) {
    case platform::DosError::file_not_found: return Message::file_not_found;
    case platform::DosError::path_not_found: return Message::path_not_found;
    default: return Message::open_refused;
    }
}

// A file of one byte is taken as an empty text only when that byte is an end of line or of
// file; any other byte is a line of its own and must survive.
bool single_byte_is_end_mark(Editor& editor, platform::FileHandle handle) {
    auto& files = editor.machine.files;
    if (!files.seek(handle, 0, platform::SeekFrom::start)) return true;
    std::array<std::uint8_t, 1> byte{};
    const auto read = files.read(handle, byte);
    return !read || *read != 1 || ends_a_file(byte[0]);
}

OpenOutcome open_for_reading(Editor& editor, LoadForm form, OpenFile& file) {
    auto& files = editor.machine.files;
    const auto opened = files.open(load_path(editor), platform::OpenMode::read);
    if (!opened) {
        editor.file.pending_message = message_for_open_error(opened.error());
        const bool new_text = opened.error() == platform::DosError::file_not_found && form == LoadForm::opening;
        return new_text ? OpenOutcome::no_file : OpenOutcome::refused;
    }
    file.handle = *opened;
    const auto size = files.seek(file.handle, 0, platform::SeekFrom::end);
    if (!size || *size == 0 || (*size == 1 && single_byte_is_end_mark(editor, file.handle))) {
        files.close(file.handle);
        editor.file.pending_message = Message::empty_file;
        return OpenOutcome::no_file;
    }
    file.size = *size;
    if (!files.seek(file.handle, 0, platform::SeekFrom::start)) {
        files.close(file.handle);
        editor.file.pending_message = Message::control_byte;
        return OpenOutcome::refused;
    }
    return OpenOutcome::opened;
}

// A file name breaking a rule stops the load; a name that asks for the list lets the user
// choose the file first.
bool find_path(Editor& editor) {
    switch (build_path(editor)) {
    case PathOutcome::file:
        return true;
    case PathOutcome::file_list:
        return choose_file(editor);
    case PathOutcome::name_rule:
        editor.file.pending_message = Message::name_rule;
        return false;
    case PathOutcome::path_not_found:
        editor.file.pending_message = Message::path_not_found;
        return false;
    }
    return false;
}

bool read_lines_kept(BuildStop stop, LoadForm form) {
    if (stop == BuildStop::complete) return true;
    return form == LoadForm::opening && (stop == BuildStop::table_full || stop == BuildStop::out_of_memory);
}

// The opening load reads the whole file into the source text, which the save gives back from.
// False when a read fails; a file that shrank meanwhile is taken as far as it goes.
bool read_whole_file(Editor& editor, const OpenFile& file, FileBytes& bytes) {
    constexpr std::size_t largest_read = 0xFFFF;
    bytes.allocate(editor.machine.memory, file.size);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t wanted = std::min(largest_read, bytes.size() - got);
        const auto read = editor.machine.files.read(file.handle, bytes.writable().subspan(got, wanted));
        if (!read) return false;
        if (*read == 0) break;
        got += *read;
    }
    bytes.shrink(got);
    return true;
}

// The lines just loaded are the file's lines 1 .. n as read: the store tags them, and the file's
// form and spans are taken for the save.
void keep_source(Editor& editor, const TextClass& decoded) {
    SourceText& source = editor.source;
    const TextForm fallback = new_file_form(editor.settings);
    source.prefix = static_cast<std::uint32_t>(decoded.prefix);
    // A file of ASCII alone is the same in either form: characters typed into it take the
    // form new files have.
    source.form.utf8 = decoded.encoding == TextEncoding::utf8 || (decoded.encoding == TextEncoding::ascii && fallback.utf8);
    keep_source_lines(source, editor.load.lines_added, editor.file.max_line_length, fallback);
    // Lines cut at the longest line must be known before any key may change them.
    if (editor.file.truncated_lines != 0) indexed_source(source);
    const std::uint16_t lines = editor.load.lines_added;
    editor.store.tag_source_lines(static_cast<std::uint16_t>(editor.store.total_lines() - lines), lines, 0);
}

// A file of bytes above 7Fh that is not UTF-8 of code page 437 characters is shown as its bytes;
// the message says so unless the load has something more pressing to say.
void tell_if_bytes(Editor& editor, const TextClass& decoded) {
    if (decoded.encoding == TextEncoding::bytes && !editor.file.pending_message && editor.file.truncated_lines == 0)
        editor.file.pending_message = Message::shown_as_bytes;
}

// An inserted file brings its characters: a UTF-8 file its code page 437 characters, any other
// its bytes. The save writes them in the form of the file being edited.
BuildStop build_inserted_file(Editor& editor, const OpenFile& file, std::uint8_t origin) {
    FileBytes bytes;
    if (!read_whole_file(editor, file, bytes)) {
        editor.file.pending_message = Message::open_refused;
        return BuildStop::read_failed;
    }
    const TextClass kind = classify_text(bytes.view());
    if (kind.encoding != TextEncoding::utf8) return build_lines(editor, bytes.view(), origin, LoadForm::inserting);
    return build_lines(editor, bytes.view().subspan(kind.prefix), origin, LoadForm::inserting, HighBytes::utf8).stop;
}

// The opened file is read as UTF-8 at once, which ASCII text is too: a sequence that is not UTF-8
// of a code page 437 character undoes that, and the file is read again as its bytes. `kind` is
// the form found.
BuildStop build_opened_text(Editor& editor, std::uint8_t origin, TextClass& kind) {
    const std::span<const std::uint8_t> bytes = editor.source.bytes.view();
    const std::size_t prefix = byte_order_mark_length(bytes);
    const int longest_before = editor.store.longest_line_length();
    const TextBuild build = build_lines(editor, bytes.subspan(prefix), origin, LoadForm::opening, HighBytes::utf8);
    if (build.stop == BuildStop::not_utf8) {
        editor.store.roll_back_store();
        editor.store.set_longest_line_length(longest_before);
        editor.file.truncated_lines = 0;
        editor.file.pending_message.reset();
        kind = TextClass{TextEncoding::bytes, 0};
        return build_lines(editor, bytes, origin, LoadForm::opening);
    }
    // A build that stopped early has not read the rest, which decides the form all the same.
    const std::uint8_t* const end = bytes.data() + bytes.size();
    const bool utf8 = prefix != 0 || build.met_utf8_characters ||
                      (build.stop != BuildStop::complete && find_high_byte(bytes.data(), end) != end);
    kind = TextClass{utf8 ? TextEncoding::utf8 : TextEncoding::ascii, prefix};
    return build.stop;
}

BuildStop build_opened_file(Editor& editor, const OpenFile& file, std::uint8_t origin, LoadForm form) {
    if (form == LoadForm::inserting) return build_inserted_file(editor, file, origin);
    if (!read_whole_file(editor, file, editor.source.bytes)) {
        clear_source(editor.source);
        editor.file.pending_message = Message::open_refused;
        return BuildStop::read_failed;
    }
    TextClass kind{TextEncoding::bytes, 0};
    const BuildStop stop = editor.store.raw_view() ? build_lines(editor, editor.source.bytes.view(), origin, form)
                                                   : build_opened_text(editor, origin, kind);
    if (read_lines_kept(stop, form) && !editor.store.raw_view()) {
        keep_source(editor, kind);
        tell_if_bytes(editor, kind);
    } else {
        clear_source(editor.source);
    }
    return stop;
}

// From now on the text is read as raw records of 72 bytes.
void switch_to_raw_view(Editor& editor) {
    clear_source(editor.source);
    editor.store.roll_back_store();
    editor.store.set_longest_line_length(raw_record_length);
    editor.file.max_line_length = raw_record_length;
}

}  // namespace

void set_name_to_load(Editor& editor, std::span<const std::uint8_t> name) {
    auto& area = editor.load.name;
    area = LoadState::blank_name();
    std::copy_n(name.begin(), std::min(name.size(), std::size_t{file_name_area_size}), area.begin());
}

void set_name_to_load(Editor& editor, std::string_view name) {
    set_name_to_load(editor, std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
}

std::string_view load_path(const Editor& editor) { return editor.load.path.text(); }

bool load_file(Editor& editor, LoadForm form) {
    editor.load.name.back() = ' ';
    if (form == LoadForm::opening) {
        clear_source(editor.source);
        editor.source.stamp.reset();
        editor.source.accepted_stamp.reset();
    }
    editor.store.take_store_snapshot();
    editor.file.truncated_lines = 0;
    editor.file.pending_message.reset();
    editor.load.lines_added = 0;
    const std::uint8_t origin = origin_for(form);

    if (!find_path(editor)) return false;

    for (;;) {
        OpenFile file;
        if (form == LoadForm::opening) {
            const auto stamp = editor.machine.files.stamp(load_path(editor));
            if (stamp) editor.source.stamp = *stamp;
        }
        switch (open_for_reading(editor, form, file)) {
        case OpenOutcome::refused: return false;
        case OpenOutcome::no_file: return form == LoadForm::opening;
        case OpenOutcome::opened: break;
        }
        show_message(editor, Message::loading);
        const BuildStop stop = build_opened_file(editor, file, origin, form);
        editor.machine.files.close(file.handle);
        // A byte 00h-08h in the opening load has set the raw view: the file is read once more, from
        // its start, as raw records (which never stop for such bytes, so this happens once).
        if (stop == BuildStop::control_bytes && form == LoadForm::opening) {
            switch_to_raw_view(editor);
            continue;
        }
        if (!read_lines_kept(stop, form) && form == LoadForm::opening) editor.store.roll_back_store();
        return read_lines_kept(stop, form);
    }
}

}  // namespace talvek
