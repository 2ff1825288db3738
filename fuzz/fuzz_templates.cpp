// The screen template and packed text renderers on arbitrary bytes. They must stop at the end of
// the bytes they were given (the input is copied to a buffer of exactly its size, so a read
// past it is caught) and write nothing but video memory cells (the library's index checks catch
// a cell outside it; the adapter's other registers must stay as they were).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/templates.hpp"
#include "editor/editor.hpp"
#include "fuzz_machine.hpp"

namespace {

struct Registers {
    talvek::platform::CursorPosition cursor;
    talvek::platform::CursorShape shape;
    std::uint8_t border;
    std::uint8_t mode;
    bool operator==(const Registers&) const = default;
};

Registers registers(const talvek::platform::Video& video) {
    return {video.cursor(), video.cursor_shape(), video.border(), video.mode()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static talvek::fuzz::FuzzMachine machine;
    if (size < 3) return 0;
    talvek::Editor editor(machine.machine);
    // The first bytes choose the renderer and the two colours; the rest is the data.
    editor.settings.normal_colour = data[1];
    editor.settings.highlight_colour = data[2];
    const std::vector<std::uint8_t> bytes(data + 3, data + size);
    machine.video.set_cursor({3, 4});
    machine.video.set_border(5);
    const Registers before = registers(machine.video);
    if (data[0] & 1) {
        talvek::render_packed(editor, bytes);
    } else {
        talvek::render_template(editor, bytes);
    }
    if (!(registers(machine.video) == before)) {
        std::fprintf(stderr, "renderer changed the adapter's registers\n");
        std::abort();
    }
    return 0;
}
