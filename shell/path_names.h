// Parts of path names.
#pragma once
#include <string>

// The file name of a path: the text after its last "/", backslash or colon (backslashes and
// colons appear in paths stored by catalogs made elsewhere). The whole text when it has none.
std::string FileNamePart(const std::string& path);
