/*
 * Reads the system clock once and converts that moment to local time, so that date, time and
 * hundredths belong together.
 */
#include "host/linux_clock.hpp"

#include <ctime>

namespace talvek::host {

platform::DateTime LinuxClock::now() {
    timespec moment{};
    ::clock_gettime(CLOCK_REALTIME, &moment);
    std::tm local{};
    if (::localtime_r(&moment.tv_sec, &local) == nullptr) return {};
    platform::DateTime time;
    // tm_year counts from 1900 and tm_mon from 0.
    time.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    time.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    time.day = static_cast<std::uint8_t>(local.tm_mday);
    time.weekday = static_cast<std::uint8_t>(local.tm_wday);
    time.hour = static_cast<std::uint8_t>(local.tm_hour);
    time.minute = static_cast<std::uint8_t>(local.tm_min);
    // A leap second, 60, is shown as 59.
    time.second = static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    // 987,654,321 ns gives 98.
    time.hundredths = static_cast<std::uint8_t>(moment.tv_nsec / 10'000'000);
    return time;
}

}  // namespace talvek::host
