/*
 * Tests how printer settings of the form name, driver, port are split and rebuilt, and how system
 * queues become device entries behind a built-in PDF device. Also covers choosing the printer from
 * a saved setting, and writing and listing the devices section of the settings file. The
 * DevicesSection fixture points KAVELUND_INI at a file in a fresh temporary directory. It puts the
 * variable back in TearDown, so settings writes stay inside that directory.
 */
#include "imaging/printer_devices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "tests/support/reference_tools.h"

namespace {

TEST(PrinterDevices, DeviceSettingSplitsIntoNameDriverAndPort) {
  // The name runs to the first comma and the port ends at the next comma or blank. Incomplete
  // settings lack a driver or port, or have an empty name or driver.
  auto d = ParseDeviceSetting("HP LaserJet,PSCRIPT,LPT1:,FILE:");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name, "HP LaserJet");  // the name may hold blanks: it ends at the comma
  EXPECT_EQ(d->driver, "PSCRIPT");
  EXPECT_EQ(d->port, "LPT1:");
  auto blankEnded = ParseDeviceSetting("Office,CUPS ipp://host/q");
  ASSERT_TRUE(blankEnded);
  EXPECT_EQ(blankEnded->port, "ipp://host/q");
  for (const char* incomplete : {"", "Office", "Office,", "Office,CUPS", ",CUPS,LPT1:", "Office,,LPT1:"})
    EXPECT_FALSE(ParseDeviceSetting(incomplete)) << incomplete;
  // Only the first 80 characters are read: a port beyond them is missing.
  EXPECT_FALSE(ParseDeviceSetting(std::string(78, 'n') + ",CUPS,LPT1:"));
}

TEST(PrinterDevices, DevicesValueWithSeveralPortsListsTheFirst) {
  // A devices value holds the driver and then one or more ports, and only the first port is kept.
  auto dp = ParseDriverAndPort("PSCRIPT,LPT1:,FILE:");
  ASSERT_TRUE(dp);
  EXPECT_EQ(dp->driver, "PSCRIPT");
  EXPECT_EQ(dp->port, "LPT1:");
  EXPECT_EQ(PrinterListLabel("Laser", dp->port), "Laser on LPT1:");
  EXPECT_EQ(DeviceSettingText(PrinterDevice{"Laser", dp->driver, dp->port}), "Laser,PSCRIPT,LPT1:");
  EXPECT_FALSE(ParseDriverAndPort("PSCRIPT"));
}

TEST(PrinterDevices, QueuesBecomeEntriesAfterThePdfDevice) {
  // The PDF device always comes first. Queues whose name holds a comma or equals PDF are left out.
  // A URI with a blank gets the port CUPS: instead.
  std::vector<SystemQueue> queues = {
      {"office", "ipp://printer.local/ipp/print", true},
      {"odd,name", "usb://x", false},     // a comma would split the entry: left out
      {"PDF", "cups-pdf:/", false},       // would hide the PDF device: left out
      {"lab", "socket://10.0.0.5 9100", false},  // a blank would cut the port
  };
  std::vector<PrinterDevice> d = DevicesForQueues(queues);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(DeviceSettingText(d[0]), "PDF,PDF,FILE:");
  EXPECT_EQ(DeviceSettingText(d[1]), "office,CUPS,ipp://printer.local/ipp/print");
  EXPECT_EQ(DeviceSettingText(d[2]), "lab,CUPS,CUPS:");
}

TEST(PrinterDevices, ChoosingThePrinter) {
  std::vector<SystemQueue> queues = {{"a", "cups-pdf:/", false}, {"b", "ipp://h/b", true}};
  // No device= entry: the system's default queue, or the PDF device when there is none.
  EXPECT_EQ(ChoosePrinter("", queues).device->name, "b");
  EXPECT_EQ(ChoosePrinter("", {{"a", "cups-pdf:/", false}}).device->name, "PDF");
  EXPECT_EQ(ChoosePrinter("a,CUPS,cups-pdf:/", queues).device->name, "a");
  EXPECT_EQ(ChoosePrinter("PDF,PDF,FILE:", {}).device->driver, "PDF");
  // A queue that is gone: no printer, and its name to report.
  PrinterChoice gone = ChoosePrinter("old,CUPS,usb://x", queues);
  EXPECT_FALSE(gone.device);
  EXPECT_EQ(gone.vanishedQueue, "old");
  PrinterChoice incomplete = ChoosePrinter("a,CUPS", queues);
  EXPECT_FALSE(incomplete.device);
  EXPECT_EQ(incomplete.vanishedQueue, "");
}

class DevicesSection : public ::testing::Test {
 protected:
  // Remembers whether KAVELUND_INI was set, and its value, so TearDown can restore it exactly.
  void SetUp() override {
    dir_ = MakeTempDir("devices");
    const char* old = std::getenv("KAVELUND_INI");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("KAVELUND_INI", (dir_ + "/win.ini").c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_) setenv("KAVELUND_INI", old_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    RunCommand("rm -rf " + ShellQuote(dir_));
  }
  std::string dir_, old_;
  bool hadOld_ = false;
};

TEST_F(DevicesSection, WritingReplacesTheSectionAndKeepsTheRest) {
  // The stale "gone" entry must disappear, while the windows section's device setting is left
  // alone.
  ASSERT_TRUE(ProfileWriteString("devices", "gone", "CUPS,usb://old"));
  ASSERT_TRUE(ProfileWriteString("windows", "device", "gone,CUPS,usb://old"));
  std::vector<PrinterDevice> d = DevicesForQueues({{"q1", "cups-pdf:/", true}});
  ASSERT_TRUE(WriteDevicesSection(d));
  EXPECT_EQ(ProfileKeys("devices"), (std::vector<std::string>{"PDF", "q1"}));
  // Values in the devices section hold only driver and port, because the name is the key.
  EXPECT_EQ(ProfileGetString("devices", "PDF", ""), "PDF,FILE:");
  EXPECT_EQ(ProfileGetString("windows", "device", ""), "gone,CUPS,usb://old");
}

// 40 queues plus PDF make 41 entries. The list stops at kMaxListedPrinters, so it ends with q30:
// PDF and q0 through q30.
TEST_F(DevicesSection, ThePdfDeviceIsListedAmongManyQueues) {
  std::vector<SystemQueue> queues;
  for (int i = 0; i < 40; ++i) queues.push_back({"q" + std::to_string(i), "ipp://h/q", i == 0});
  ASSERT_TRUE(WriteDevicesSection(DevicesForQueues(queues)));
  std::vector<PrinterDevice> listed = ListedPrinters();
  ASSERT_EQ(listed.size(), kMaxListedPrinters);
  EXPECT_EQ(listed.front().name, "PDF");
  EXPECT_EQ(listed.back().name, "q30");
}

TEST_F(DevicesSection, AtMostThirtyTwoPrintersAreListed) {
  // With 40 well-formed entries in order, the first 32 are listed, and each keeps only its first
  // port.
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(ProfileWriteString("devices", "P" + std::to_string(i), "PSCRIPT,LPT1:,FILE:"));
  ASSERT_TRUE(ProfileWriteString("devices", "broken", "NODRIVERPORT"));
  std::vector<PrinterDevice> listed = ListedPrinters();
  ASSERT_EQ(listed.size(), kMaxListedPrinters);
  EXPECT_EQ(listed.front().name, "P0");
  EXPECT_EQ(listed.back().name, "P31");
  EXPECT_EQ(listed.back().port, "LPT1:");
}

}  // namespace
