#pragma once
// What the settings screen keeps from one visit to the next.
namespace talvek {

inline constexpr int first_settings_row = 3;
inline constexpr int last_settings_row = 21;

struct SettingsScreenState {
    int selected_row = first_settings_row;  // the row the marker stands on, 3..21
};

}  // namespace talvek
