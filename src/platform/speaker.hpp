#pragma once
// The PC speaker's alarm: `length` on/off cycles of `pitch` busy-loop counts each half.
#include <cstdint>

namespace talvek::platform {

class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void alarm(std::uint16_t length, std::uint16_t pitch) = 0;
};

}  // namespace talvek::platform
