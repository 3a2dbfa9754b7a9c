// The question asked before a file is deleted.
#pragma once
#include <cstddef>
#include <string>

// "Press OK to delete PATH" followed by what will happen: the file goes to the trash, or
// (toTrash false) its volume has no trash and it is removed for good. A long path is
// shortened in its middle ("/home/.../pics/a.gif") so that the whole text fits a message
// box (127 characters) and the second sentence is never cut off.
std::string DeleteQuestion(const std::string& path, bool toTrash);

// text cut to at most max characters by replacing characters in its middle with "...";
// unchanged when it fits.
std::string ShortenMiddle(const std::string& text, std::size_t max);
