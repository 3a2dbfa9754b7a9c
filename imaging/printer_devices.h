// The printer entries of the settings: [windows] device= names the default printer as
// "NAME,DRIVER,PORT"; [devices] lists the installed printers, one key per printer name with
// the value "DRIVER,PORT[,PORT...]".
//
// On this system the installed printers are the system's print queues (driver "CUPS", the
// port is where the queue sends its jobs) plus the device "PDF" (driver "PDF", port "FILE:"),
// which writes the page into a PDF file the user names.
#pragma once
#include <optional>
#include <string>
#include <vector>

constexpr const char* kWindowsSection = "windows";
constexpr const char* kDevicesSection = "devices";
constexpr const char* kDeviceKey = "device";
constexpr std::size_t kDeviceSettingMax = 80;  // characters of device= that are read
constexpr std::size_t kMaxListedPrinters = 32; // printers the setup dialog lists

constexpr const char* kQueueDriver = "CUPS";
constexpr const char* kPdfDeviceName = "PDF";
constexpr const char* kPdfDriver = "PDF";
constexpr const char* kFilePort = "FILE:";

struct PrinterDevice {
  std::string name;
  std::string driver;
  std::string port;
};

// Splits a device= value (at most kDeviceSettingMax characters are looked at): the name up
// to the first comma, then the driver and the port, each ended by a comma or a blank.
// Nothing when any of the three is missing.
std::optional<PrinterDevice> ParseDeviceSetting(const std::string& value);

// Splits a [devices] value into the driver and the first port, each ended by a comma or a
// blank. Nothing when either is missing.
struct DriverPort {
  std::string driver;
  std::string port;
};
std::optional<DriverPort> ParseDriverAndPort(const std::string& value);

// "NAME,DRIVER,PORT", the value device= takes.
std::string DeviceSettingText(const PrinterDevice& device);
// "NAME on PORT", a line of the setup dialog's list.
std::string PrinterListLabel(const std::string& name, const std::string& port);

// A print queue of the system.
struct SystemQueue {
  std::string name;
  std::string port;
  bool isDefault = false;
};

// The [devices] entries: the PDF device, then the system's queues in their order.
// A queue whose name could not be kept as a settings key and read back (empty, or with a
// comma, '=', a blank or a line break in it) is left out; a port that the comma-or-blank
// splitting would cut is replaced by "CUPS:".
std::vector<PrinterDevice> DevicesForQueues(const std::vector<SystemQueue>& queues);

// Makes [devices] hold exactly these entries (written only when it differs). False when
// the settings could not be written.
bool WriteDevicesSection(const std::vector<PrinterDevice>& devices);

// The printers the setup dialog lists: the first kMaxListedPrinters keys of [devices] with
// a value that names a driver and a port, in file order.
std::vector<PrinterDevice> ListedPrinters();

// How the default printer is found.
struct PrinterChoice {
  std::optional<PrinterDevice> device;  // the printer to use; nothing: no printer
  std::string vanishedQueue;            // device= names a queue the system no longer has
};
// device= when it names the PDF device or one of the system's queues; a queue the system
// does not have is reported in vanishedQueue and gives no printer, and so does an entry
// without a name, driver and port. Without a device= entry (or an empty one): the system's
// default queue, or the PDF device when the system has no default queue.
PrinterChoice ChoosePrinter(const std::string& deviceSetting, const std::vector<SystemQueue>& queues);
