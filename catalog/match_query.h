// Catalog search: matching a record against the keyword, format and special-condition
// queries of the browse dialog, and marking the loaded index with the result.
//
// A query is a list of words; a record matches when any one query word matches (words are
// alternatives). Word characters are letters, digits and punctuation except ',', '/' and
// ';'. A query word matches a word of the text when, character by character, letters agree
// without regard to case, '?' takes any one character, '_' takes a space (so NEW_YORK finds
// "NEW YORK"), '*' ends the comparison with a match, and otherwise both words end together.
//
// A query word starting with '@' is a condition on the record: '@', a letter, an operator
// ('=' zero, '#' not zero, '<' negative, '>' positive), an argument:
//   @S  leading digits of the size text minus the argument      @W / @H  width / height minus it
//   @C  2 to the bits per pixel minus the argument
//   @D  record date vs argument (both MM-DD-YYYY, compared as YYYYMMDD)
//   @B  argument vs backup volume label; @P  argument vs primary path (both case-insensitive;
//       the argument is the rest of the query, so such a condition comes last)
// Conditions are tried only while there is a text word to compare with: the program matches
// them against the text "?".
#pragma once
#include <cstdint>
#include <string>

bool IsWordChar(unsigned char c);

// 1 when record (the 374-byte fixed part) matches query against text, else 0. An empty query
// matches.
int MatchQuery(const std::string& query, const std::string& text, const std::uint8_t* record);

// Backup box state: 0 = no backup wanted, 1 = a backup wanted, 2 = either.
// A record has a backup when its backup path is not empty and does not begin with a space.
bool BackupMatches(const std::uint8_t* record, int backupState);

// Marks every entry of the current catalog's loaded index as selected (excluded byte 0) or
// not by the three queries and the backup state, sets SelectedCount and SearchActive = 1.
// With all queries empty and backupState 2 every non-blank entry is selected. Blank entries
// are left as they are. Returns SelectedCount, or -1 when the catalog cannot be opened.
int SearchCatalog(const std::string& keywords, const std::string& format, const std::string& special,
                  int backupState);
