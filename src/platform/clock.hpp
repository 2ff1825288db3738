#pragma once
// Services 2Ah and 2Ch: the local date and time.
#include <cstdint>

namespace talvek::platform {

struct DateTime {
    std::uint16_t year = 1980;
    std::uint8_t month = 1;     // 1..12
    std::uint8_t day = 1;       // 1..31
    std::uint8_t weekday = 2;   // 0 = Sunday
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t hundredths = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() = 0;
};

}  // namespace talvek::platform
