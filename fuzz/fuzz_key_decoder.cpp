// The terminal's key decoder on arbitrary bytes. Every answer either asks for more bytes (only
// while more may come: a paste waits for its closing sequence past a pause) or uses at least one
// byte and no more than it was given; a timed-out input never asks for more. Decoding the whole input one key at a time must therefore end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "terminal/key_decoder.hpp"

namespace {

using talvek::terminal::decode_key;
using talvek::terminal::Decoded;
using talvek::terminal::Input;

[[noreturn]] void fail(const char* what, std::size_t at) {
    std::fprintf(stderr, "key decoder: %s at byte %zu\n", what, at);
    std::abort();
}

void decode_all(std::span<const std::uint8_t> bytes, Input input) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // A copy of exactly the remaining bytes, so that reading past them is caught.
        const std::vector<std::uint8_t> rest(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
        const auto result = decode_key(std::span<const std::uint8_t>(rest), input);
        if (result.kind == Decoded::need_more) {
            if (result.consumed != 0) fail("need_more with bytes consumed", at);
            if (input == Input::timed_out) fail("need_more on a timed-out input", at);
            // The reader would wait; with the pause the same bytes must decode, but for a paste,
            // which waits for its closing sequence until the paste time-out.
            auto paused = decode_key(std::span<const std::uint8_t>(rest), Input::paused);
            if (paused.kind == Decoded::need_more) paused = decode_key(std::span<const std::uint8_t>(rest), Input::timed_out);
            if (paused.kind == Decoded::need_more || paused.consumed == 0 || paused.consumed > rest.size())
                fail("paused decode of an unfinished sequence", at);
            at += paused.consumed;
            continue;
        }
        if (result.consumed == 0) fail("an answer that uses no bytes", at);
        if (result.consumed > rest.size()) fail("more bytes used than given", at);
        if (result.kind != Decoded::key && result.key != 0) fail("a key word without a key", at);
        if (result.kind == Decoded::key) {
            (void)talvek::terminal::standard_key(result.key);
        }
        at += result.consumed;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data, size);
    decode_all(bytes, Input::may_continue);
    decode_all(bytes, Input::paused);
    decode_all(bytes, Input::timed_out);
    for (std::size_t i = 0; i < size && i < 8; ++i) (void)talvek::terminal::typed_key(data[i]);
    return 0;
}
