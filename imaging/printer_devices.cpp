/*
 * Reads and writes the printer entries of the settings. DevicesForQueues turns the system's queues
 * into [devices] entries, WriteDevicesSection stores them, and ListedPrinters reads them back for
 * the setup dialog. ChoosePrinter resolves the device= value against the queues the system has
 * now. Names and ports are checked before they are written, so that the comma-or-blank splitting
 * of NextItem reads them back unchanged.
 */
#include "imaging/printer_devices.h"

#include "platform/core/settings.h"

namespace {
bool IsItemEnd(char c) { return c == ',' || c == ' '; }

// The item starting at pos, ended by a comma or a blank; pos moves past the ending character.
std::string NextItem(const std::string& s, std::size_t& pos) {
  std::size_t start = pos;
  while (pos < s.size() && !IsItemEnd(s[pos])) ++pos;
  std::string item = s.substr(start, pos - start);
  // Stepping over the ending character lets the next call start at the following item. At the end
  // of the string pos stays at its size, so later calls return empty items.
  if (pos < s.size()) ++pos;
  return item;
}

// Rejects an empty name and any name holding a character that the settings format or the item
// splitting treats as a separator.
bool UsableKey(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (c == ',' || c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '[' ||
        c == ';' || c == '#')
      return false;
  return true;
}

bool UsablePort(const std::string& port) {
  if (port.empty()) return false;
  for (char c : port)
    if (IsItemEnd(c) || c == '\t' || c == '\r' || c == '\n') return false;
  return true;
}

std::string DevicesValue(const PrinterDevice& d) { return d.driver + "," + d.port; }
}  // namespace

std::optional<PrinterDevice> ParseDeviceSetting(const std::string& value) {
  // Example: "My Office,CUPS CUPS:" gives name "My Office" (only a comma ends the name), driver
  // "CUPS" ended by the blank, and port "CUPS:".
  std::string v = value.substr(0, kDeviceSettingMax);
  std::size_t comma = v.find(',');
  if (comma == std::string::npos) return std::nullopt;
  PrinterDevice d;
  d.name = v.substr(0, comma);
  std::size_t pos = comma + 1;
  d.driver = NextItem(v, pos);
  d.port = NextItem(v, pos);
  if (d.name.empty() || d.driver.empty() || d.port.empty()) return std::nullopt;
  return d;
}

std::optional<DriverPort> ParseDriverAndPort(const std::string& value) {
  std::size_t pos = 0;
  DriverPort dp;
  dp.driver = NextItem(value, pos);
  dp.port = NextItem(value, pos);
  if (dp.driver.empty() || dp.port.empty()) return std::nullopt;
  return dp;
}

std::string DeviceSettingText(const PrinterDevice& d) {
  return d.name + "," + d.driver + "," + d.port;
}

std::string PrinterListLabel(const std::string& name, const std::string& port) {
  return name + " on " + port;
}

std::vector<PrinterDevice> DevicesForQueues(const std::vector<SystemQueue>& queues) {
  // The PDF device first, so that it is among the printers listed even on a system with
  // more queues than the list takes.
  std::vector<PrinterDevice> out{PrinterDevice{kPdfDeviceName, kPdfDriver, kFilePort}};
  for (const SystemQueue& q : queues) {
    if (!UsableKey(q.name) || q.name == kPdfDeviceName) continue;
    out.push_back(PrinterDevice{q.name, kQueueDriver, UsablePort(q.port) ? q.port : "CUPS:"});
  }
  return out;
}

bool WriteDevicesSection(const std::vector<PrinterDevice>& devices) {
  std::vector<std::string> keys = ProfileKeys(kDevicesSection);
  // The section counts as unchanged only with the same keys, in the same order, with the same
  // values. Any difference rewrites the whole section, which also removes keys no longer listed.
  bool same = keys.size() == devices.size();
  for (std::size_t i = 0; same && i < keys.size(); ++i)
    same = keys[i] == devices[i].name &&
           ProfileGetString(kDevicesSection, keys[i], "") == DevicesValue(devices[i]);
  if (same) return true;
  if (!keys.empty() && !ProfileDeleteSection(kDevicesSection)) return false;
  for (const PrinterDevice& d : devices)
    if (!ProfileWriteString(kDevicesSection, d.name, DevicesValue(d))) return false;
  return true;
}

std::vector<PrinterDevice> ListedPrinters() {
  std::vector<PrinterDevice> out;
  for (const std::string& key : ProfileKeys(kDevicesSection)) {
    // Keys whose value does not parse are skipped and do not count toward the limit.
    if (out.size() == kMaxListedPrinters) break;
    std::optional<DriverPort> dp = ParseDriverAndPort(ProfileGetString(kDevicesSection, key, ""));
    if (dp) out.push_back(PrinterDevice{key, dp->driver, dp->port});
  }
  return out;
}

PrinterChoice ChoosePrinter(const std::string& deviceSetting, const std::vector<SystemQueue>& queues) {
  PrinterChoice choice;
  if (deviceSetting.empty()) {
    // The loop does not stop at the first match, so when several usable queues are marked default,
    // the last one wins.
    for (const SystemQueue& q : queues)
      if (q.isDefault && UsableKey(q.name))
        choice.device = PrinterDevice{q.name, kQueueDriver, UsablePort(q.port) ? q.port : "CUPS:"};
    if (!choice.device) choice.device = PrinterDevice{kPdfDeviceName, kPdfDriver, kFilePort};
    return choice;
  }
  std::optional<PrinterDevice> d = ParseDeviceSetting(deviceSetting);
  if (!d) return choice;
  // The PDF device needs no system queue, so it is taken as written.
  if (d->driver == kPdfDriver) {
    choice.device = d;
    return choice;
  }
  for (const SystemQueue& q : queues)
    if (q.name == d->name) {
      choice.device = d;
      return choice;
    }
  choice.vanishedQueue = d->name;
  return choice;
}
