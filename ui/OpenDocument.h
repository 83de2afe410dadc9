#pragma once

#include <QString>

// Asks the desktop to open the file with its default application. False when it cannot
// (no such file, or no program for its type).
bool OpenDocument(const QString& path);
