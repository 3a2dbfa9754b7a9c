/*
 * Checks the recent-files list kept in the settings file. Entries come newest first, and a
 * repeated name moves to the front instead of appearing twice. At most four are listed, forgetting
 * one moves the rest up, and a name the file cannot hold is refused.
 */
#include "shell/recent_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/settings.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

TEST(RecentFiles, NewestFirstFourAtMostKeptInTheSettingsFile) {
  const TempDir temp("recent");
  const std::string& dir = temp.path();
  const char* old = std::getenv("KAVELUND_INI");
  const std::string oldIni = old ? old : "";
  // KAVELUND_INI is pointed at the temporary directory so the test reads and writes only its own
  // settings file; the old value is put back at the end.
  setenv("KAVELUND_INI", (dir + "/win.ini").c_str(), 1);

  EXPECT_TRUE(RecentFiles().empty());
  // Tracing the six names: after a, b, c and a again, the list is a, c, b; d gives d, a, c, b; e
  // pushes b off the end.
  for (const char* p : {"/p/a.bmp", "/p/b.gif", "/p/c.pcx", "/p/a.bmp", "/p/d.tga", "/p/e.tif"}) RememberRecentFile(p);
  EXPECT_EQ(RecentFiles(), (std::vector<std::string>{"/p/e.tif", "/p/d.tga", "/p/a.bmp", "/p/c.pcx"}));
  EXPECT_EQ(ProfileGetString("Recent Files", "File1", ""), "/p/e.tif");  // the next session sees them
  ForgetRecentFile("/p/a.bmp");
  EXPECT_EQ(RecentFiles(), (std::vector<std::string>{"/p/e.tif", "/p/d.tga", "/p/c.pcx"}));
  // With three entries left, the fourth key is gone from the file, so the default comes back.
  EXPECT_EQ(ProfileGetString("Recent Files", "File4", "<none>"), "<none>");
  RememberRecentFile("/p/bad\nname");  // a value the settings file cannot hold is not kept
  EXPECT_EQ(RecentFiles().size(), 3u);

  if (old) setenv("KAVELUND_INI", oldIni.c_str(), 1);
  else unsetenv("KAVELUND_INI");
}
