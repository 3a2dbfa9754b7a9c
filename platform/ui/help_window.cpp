// The help window: a browser over the HTML help topics compiled into the program (help/).
#include "platform/ui/help.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "platform/ui/message_box.h"
#include "platform/ui/resource_files.h"

namespace {
// The single help window shared by every call; QPointer becomes null once the window is deleted on
// close, so the next topic builds a new one.
QPointer<QTextBrowser> gHelp;
// Resolved path of the shown topic; it is cleared on Quit and when the window is destroyed, and
// CurrentHelpTopic reports it only while gHelp is alive.
std::string gTopic;

// Keeps the text after the last '/', '\\' or ':', so both path styles and a drive prefix are cut:
// "C:\\X\\WinHelp.HLP" gives "WinHelp.HLP".
std::string BaseName(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool IsWinHelpFile(const std::string& helpFile) {
  std::string name = BaseName(helpFile);
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name == "winhelp.hlp";
}

// Returns false, leaving any open window as it is, when ResourceFile finds no file for the topic;
// the window is created only for the first topic that is found.
bool ShowTopic(const std::string& relative) {
  std::string path = ResourceFile("help/" + relative);
  if (path.empty()) return false;
  if (!gHelp) {
    gHelp = new QTextBrowser();
    gHelp->setAttribute(Qt::WA_DeleteOnClose);
    gHelp->setOpenLinks(true);
    gHelp->resize(560, 480);
    QObject::connect(gHelp, &QObject::destroyed, []() { gTopic.clear(); });
  }
  gHelp->setWindowTitle(QStringLiteral("Kavelund Help"));
  // A compiled-in resource (":/...") is addressed as "qrc:/..."; links between topics follow.
  QString file = QString::fromStdString(path);
  gHelp->setSource(file.startsWith(':') ? QUrl(QStringLiteral("qrc") + file) : QUrl::fromLocalFile(file));
  gHelp->show();
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) gHelp->raise();
  gTopic = path;
  return true;
}
}  // namespace

bool ShowHelp(WindowHandle owner, const std::string& helpFile, HelpCommand command,
              std::uint32_t data, const std::string& keyword) {
  if (command == HelpCommand::Quit) {
    if (gHelp) gHelp->close();
    gTopic.clear();
    return true;
  }
  // This is checked before a topic is chosen, so a missing help file takes precedence over every
  // command except Quit.
  if (!helpFile.empty() && helpFile.back() == '?') {
    ShowMessageBox(owner, "Cannot find the help file " + helpFile, "Help", MSGBOX_ICONEXCLAMATION);
    return false;
  }
  std::string topic;
  // The help-on-help file overrides the command: Context 104 with "WINHELP.HLP" still shows
  // using_help.html.
  if (IsWinHelpFile(helpFile)) {
    topic = "using_help.html";
  } else {
    switch (command) {
      // Context 104 maps to "104.html"; a number with no such file falls through to the message
      // below.
      case HelpCommand::Context: topic = std::to_string(data) + ".html"; break;
      case HelpCommand::Key: topic = keyword == "keys" ? "keys.html" : "index.html"; break;
      default: topic = "index.html"; break;
    }
  }
  if (ShowTopic(topic)) return true;
  ShowMessageBox(owner, "Help topic not found: " + topic, "Help", MSGBOX_ICONEXCLAMATION);
  return false;
}

std::string CurrentHelpTopic() { return gHelp ? gTopic : std::string(); }
