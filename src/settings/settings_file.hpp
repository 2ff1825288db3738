#pragma once
// The settings file of named profiles: read at start-up and by the settings menu, written by it.
namespace talvek {

struct Editor;

// Fills the settings image from the file and, when the file is valid, makes the current profile
// the settings record. A file without the validity marker (or too short to hold it) is removed;
// a missing, unreadable or removed file leaves an empty image and the record as it was.
void read_settings(Editor& editor);
// Copies the current profile's slot over the settings record when a profile is current.
void apply_current_profile(Editor& editor);
// Stores the record into the current profile's slot and writes the whole image. Failures are
// not reported: the record in memory stays in force.
void write_settings(Editor& editor);

}  // namespace talvek
