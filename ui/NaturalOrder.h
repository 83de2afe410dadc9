#pragma once

#include <QString>
#include <QStringList>

// Names compared as people read them: a run of digits counts as its number ("track2" before
// "track10"), letters regardless of case; names that still tie (leading zeros, case) keep a
// fixed order by their plain text.
bool NaturalLess(const QString& a, const QString& b);

// Paths in natural order of their folder, then of their file name.
void SortNaturally(QStringList& paths);
