// kavelund-cli catalog export: every record of the current catalog with all its fields, as
// JSON for scripts or CSV for spreadsheets, on standard output.
#pragma once
#include <cstdint>
#include <string>

enum class ExportFormat { Json, Csv };

// Writes the export; 0 when every record was written, 1 when the catalog cannot be opened or
// a record cannot be read (told on standard error; the records that could be read are
// still written, so the output stays well-formed).
int ExportCatalog(ExportFormat format);

// Text of the catalog (one byte per character, Latin-1 as the program's dialogs store it)
// as UTF-8.
std::string Latin1ToUtf8(const std::string& text);
// A JSON string literal of UTF-8 text, quotes included.
std::string JsonString(const std::string& utf8);
// A CSV field: quoted when it holds a comma, a quote, a line break or edge blanks.
std::string CsvField(const std::string& text);
// Base64 (RFC 4648, with padding).
std::string Base64(const std::uint8_t* bytes, std::size_t count);
