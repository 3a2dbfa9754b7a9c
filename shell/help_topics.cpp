/*
 * Maps menu commands to help topic numbers through a linear search of a fixed table. It also lists
 * every context the help file covers and builds the help file's path from the running program's
 * location. That location is read from /proc/self/exe, which is specific to Linux.
 */
#include "shell/help_topics.h"

#include <unistd.h>

#include <vector>

#include "shell/command_ids.h"

std::string HelpFilePath;

namespace {
struct CommandTopic {
  int command;
  int topic;
};

// Commands missing from this table, such as the zoom, full-screen and recent-file commands, give
// topic 0.
constexpr CommandTopic kCommandTopics[] = {
    {CMD_PASTE_PALETTE, 100},   {CMD_COPY, 101},           {CMD_CUT, 102},
    {CMD_PASTE, 103},           {CMD_CROP, 104},           {CMD_EXPAND_IMAGE, 105},
    {CMD_UNDO, 106},            {CMD_RESIZE_IMAGE, 107},   {CMD_EXIT, 200},
    {CMD_MOVE_COPY, 201},       {CMD_OPEN, 202},           {CMD_PRINT, 203},
    {CMD_SAVE, 204},            {CMD_DELETE, 205},         {CMD_CLEAR, 206},
    {CMD_DISPLAY_MAIN, 207},    {CMD_SELECT_PRINTER, 208}, {CMD_SELECT_CATALOG, 400},
    {CMD_CATALOG_IMAGE, 401},   {CMD_BROWSE_CATALOG, 402}, {CMD_BUILD_CATALOG, 403},
    {CMD_REBUILD_INDEX, 404},   {CMD_BACKGROUND_COLOR, 500}, {CMD_DIB_TO_SCREEN, 501},
    {CMD_DISPLAY_WARNINGS, 502}, {CMD_TRANSPARENT, 503},   {CMD_SOLID_BACKGROUND, 504},
    {CMD_CHANGE_PALETTE, 600},  {CMD_RESTORE_PALETTE, 601}, {CMD_SLIDE_VIEW, 602},
    {CMD_NORMAL_VIEW, 603},     {CMD_GRAY_PALETTE, 604},   {CMD_PLAY_IMAGE, 605},
    {CMD_SINGLE_STEP_PLAY, 606}, {CMD_SET_PLAY_RATE, 607}, {CMD_DEFAULT_OPTIONS, 5021},
};

// The command topics, the window-part topics 300-307 and the message contexts 5000-5022; a topic
// added to kCommandTopics must also be added here.
constexpr int kAllContexts[] = {
    100,  101,  102,  103,  104,  105,  106,  107,  200,  201,  202,  203,  204,  205,
    206,  207,  208,  300,  301,  302,  305,  306,  307,  400,  401,  402,  403,  404,
    500,  501,  502,  503,  504,  600,  601,  602,  603,  604,  605,  606,  607,  5000,
    5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5010, 5011, 5012, 5013, 5014,
    5015, 5016, 5017, 5018, 5019, 5020, 5021, 5022,
};
}  // namespace

int ContextHelpTopic(int command) {
  for (const CommandTopic& t : kCommandTopics)
    if (t.command == command) return t.topic;
  return 0;
}

std::span<const int> AllHelpContexts() { return kAllContexts; }

std::string BuildHelpPath(const std::string& moduleFileName) {
  std::size_t cut = moduleFileName.rfind('/');
  // A name without '/' leaves the directory empty, so the bare "kavelund.hlp" is returned and
  // resolves against the current directory.
  std::string dir = cut == std::string::npos ? std::string() : moduleFileName.substr(0, cut + 1);
  return dir + "kavelund.hlp";
}

std::string ModuleFileName() {
  std::vector<char> buffer(4096);
  // readlink does not add a terminator, so the string is built from the count n; 0 or -1 gives "".
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}
