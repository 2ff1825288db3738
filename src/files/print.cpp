#include "files/print.hpp"

#include <algorithm>
#include <array>

#include "console/command_row.hpp"
#include "console/console.hpp"
#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "text/text_bytes.hpp"

namespace talvek {
namespace {

namespace status = platform::printer_status;

constexpr std::uint8_t form_feed_character = 0x0C;
constexpr std::array<std::uint8_t, 2> line_end = {carriage_return, line_feed};
constexpr std::array<std::uint8_t, 1> page_end = {form_feed_character};
constexpr std::string_view heading_label = "FILE NAME: ";
constexpr int heading_lines = 2;
constexpr std::size_t line_number_width = 6;

constexpr int port_bit_of(int code) { return code & print_code::port_bits; }
// Port bits 1, 2, 4 are the BIOS printers 0, 1, 2.
constexpr int printer_number_of(int code) { return port_bit_of(code) >> 1; }

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// "FILE NAME: ", the name as the header shows it, and an empty line.
bool send_heading(Editor& editor) {
    const auto& file = editor.file;
    const std::span<const std::uint8_t> name(file.header_name.data(), static_cast<std::size_t>(file.header_name_length));
    return send_bytes(editor, bytes_of(heading_label)) && send_bytes(editor, name) && send_bytes(editor, line_end) &&
           send_bytes(editor, line_end);
}

// The line number without leading zeros, then blanks to six characters.
bool send_line_number(Editor& editor, std::uint16_t line) {
    std::array<std::uint8_t, line_number_width> field{};
    field.fill(' ');
    const NumberText number = number_text(line);
    const std::string_view digits = number.view();
    std::copy_n(digits.begin(), std::min(digits.size(), field.size()), field.begin());
    return send_bytes(editor, field);
}

// A line ending in a form feed ends its page itself: it gets no line end, and the page counts
// as full. Returns whether it did so; `sent` reports a failed send.
bool send_line(Editor& editor, std::uint16_t line, bool& sent) {
    std::array<std::uint8_t, longest_text_line> text{};
    const auto length = static_cast<std::size_t>(editor.store.fetch_line(line, text));
    const std::span<const std::uint8_t> characters(text.data(), length);
    const bool ends_page = length > 0 && characters.back() == form_feed_character;
    sent = send_bytes(editor, characters) && (ends_page || send_bytes(editor, line_end));
    return ends_page;
}

// Page start: the heading, unless the text is already printed to its end.
bool start_page(Editor& editor, std::uint16_t next_line, int& page_lines) {
    page_lines = 0;
    if (editor.settings.print_heading != 1 || next_line > editor.store.total_lines()) return true;
    page_lines = heading_lines;
    return send_heading(editor);
}

// The lines from `line` to the last, in pages. False at the first failed send.
bool send_pages(Editor& editor, std::uint16_t line) {
    const int lines_per_page = editor.settings.lines_per_page;
    const std::uint16_t last = editor.store.total_lines();
    int page_lines = 0;
    if (!start_page(editor, line, page_lines)) return false;
    for (std::uint32_t n = line; n <= last; ++n) {
        const auto current = static_cast<std::uint16_t>(n);
        if (editor.settings.print_line_numbers == 1 && !send_line_number(editor, current)) return false;
        bool sent = true;
        if (send_line(editor, current, sent)) page_lines = lines_per_page;
        if (!sent) return false;
        ++page_lines;
        if (page_lines < lines_per_page) continue;
        if (page_lines == lines_per_page && !send_bytes(editor, page_end)) return false;
        if (!start_page(editor, static_cast<std::uint16_t>(n + 1), page_lines)) return false;
    }
    return true;
}

// One print command is one job: what was sent goes to the port's target now. When handing it
// over fails, the status says so and the user learns that the job was not printed.
void end_print_job(Editor& editor, bool failure_shown) {
    auto& printer = editor.machine.printer;
    const int number = editor.print.printer_number;
    printer.end_job(number);
    if (!failure_shown && (printer.status(number) & status::io_error) != 0)
        show_message(editor, Message::printer_error);
}

}  // namespace

bool prepare_printer(Editor& editor, int code) {
    const int bit = port_bit_of(code);
    editor.print.printer_number = printer_number_of(code);
    if ((editor.print.prepared_ports & bit) != 0) return true;
    const std::uint8_t answer = editor.machine.printer.initialise(editor.print.printer_number);
    if ((answer & status::time_out) != 0) {
        show_message(editor, Message::printer_timeout);
        return false;
    }
    if ((answer & status::io_error) != 0) {
        show_message(editor, Message::printer_error);
        return false;
    }
    editor.print.prepared_ports = static_cast<std::uint8_t>(editor.print.prepared_ports | bit);
    return true;
}

bool send_bytes(Editor& editor, std::span<const std::uint8_t> bytes) {
    auto& printer = editor.machine.printer;
    for (const std::uint8_t byte : bytes) {
        if ((printer.print(editor.print.printer_number, byte) & status::io_error) != 0) return false;
    }
    return true;
}

void print_text(Editor& editor, int code) {
    if (!prepare_printer(editor, code)) return;
    show_message(editor, Message::printing);
    const bool printed = send_pages(editor, editor.window.current_line);
    if (printed) {
        clear_message(editor);
    } else {
        show_message(editor, Message::printer_error);
    }
    end_print_job(editor, !printed);
}

void form_feed(Editor& editor, int code) {
    if (!prepare_printer(editor, code)) return;
    const bool sent = send_bytes(editor, page_end);
    if (!sent) show_message(editor, Message::printer_error);
    end_print_job(editor, !sent);
}

void run_print_command(Editor& editor, int code) {
    if ((code & print_code::eject_page) != 0) {
        form_feed(editor, code);
    } else {
        print_text(editor, code);
    }
    clear_command_field(editor);
}

}  // namespace talvek
