/*
 * Moves a file into the desktop trash by passing its path to QFile::moveToTrash and returning that
 * call's result.
 */
#include "platform/ui/file_trash.h"

#include <QFile>
#include <QString>

bool MoveFileToTrash(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.moveToTrash();
}
