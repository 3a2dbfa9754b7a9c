// The settings store: one INI file of profile strings.
//
// The file is $KAVELUND_INI when that variable is set and not empty, else
// $XDG_CONFIG_HOME/kavelund/win.ini, else ~/.config/kavelund/win.ini. It holds the sections
// "Kavelund" (the program's own keys), "windows" and "devices" (the printer), and anything
// else a user or another tool put there.
//
// File format: "[Section]" lines start sections; "key=value" lines inside a section are
// entries (spaces and tabs around the key and the value are ignored); every other line
// (comments starting with ';' or '#', blank lines, text without '=') is kept as it is.
// Section and key names match without regard to ASCII case; when a section or key appears
// more than once, the first one counts.
//
// Every call reads the file afresh (the variables above are looked up each time, so tests can
// point the store at a file of their own). Every write replaces the file atomically: the new
// text goes to a temporary file in the same folder, which is flushed to disk and then renamed
// over the old one, so a crash leaves either the old or the new file, never half of one. A
// write keeps every other line, comment and the order of sections and keys; a changed key
// keeps its place and its spelling.
#pragma once
#include <optional>
#include <string>
#include <vector>

// The file the store reads and writes now.
std::string SettingsFilePath();

// The value of key in section, or def when the file, the section or the key is missing.
std::string ProfileGetString(const std::string& section, const std::string& key, const std::string& def);

// The value read as a decimal integer: optional sign, then the leading digits (text after them
// is ignored, "12abc" gives 12). def when the key is missing or does not start with a number;
// values beyond the int range are clamped.
int ProfileGetInt(const std::string& section, const std::string& key, int def);

// Sets key in section to value (a missing section is added at the end of the file, a missing
// key at the end of its section). std::nullopt removes the key. Creates the file and its
// folder when needed. False when the file could not be written (the old file is then left
// as it was). Keys and values must not contain line breaks; such a value is refused.
bool ProfileWriteString(const std::string& section, const std::string& key,
                        const std::optional<std::string>& value);

// Removes a whole section with its entries. False on a write failure.
bool ProfileDeleteSection(const std::string& section);

// The keys of section in file order, spelled as in the file (the first of duplicates only).
std::vector<std::string> ProfileKeys(const std::string& section);
