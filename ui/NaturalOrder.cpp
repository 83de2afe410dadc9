/*
 * Orders names and paths the way people read them. NaturalCompare walks both strings side by side,
 * weighing each run of digits by its value and every other character by its case-folded form.
 * NaturalLess breaks the ties it leaves with the plain text, so no two different names compare
 * equal. SortNaturally uses NaturalLess on each path's folder first, then on its file name.
 */
#include "ui/NaturalOrder.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// -1, 0 or 1 for a before, equal to or after b in natural order.
int NaturalCompare(const QString& a, const QString& b)
{
    // i walks a and j walks b; they drift apart when digit runs of different lengths are stepped
    // over together.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Numbers of any length: leading zeros skipped, then the longer is the larger, and
            // of equal length the first differing digit decides.
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            qsizetype startA = i;
            qsizetype startB = j;
            // The last digit is never skipped, so "000" counts as "0". "007" against "7" gives two
            // runs of length 1 that tie, and the walk goes on past them.
            while (startA + 1 < endA && a[startA] == u'0')
                ++startA;
            while (startB + 1 < endB && b[startB] == u'0')
                ++startB;
            if (endA - startA != endB - startB)
                return endA - startA < endB - startB ? -1 : 1;
            for (qsizetype k = 0; k < endA - startA; ++k)
                if (a[startA + k] != b[startB + k])
                    return a[startA + k] < b[startB + k] ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One name ran out with the other equal so far: the shorter one comes first, so "track" sorts
    // before "track2".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

} // namespace

bool NaturalLess(const QString& a, const QString& b)
{
    const int order = NaturalCompare(a, b);
    // "007" and "7", or "A" and "a", compare equal above; the plain text then decides which comes
    // first, so the order is strict.
    return order != 0 ? order < 0 : a < b;
}

void SortNaturally(QStringList& paths)
{
    // The sort is stable, so paths that are entirely equal keep the order the dialog returned them
    // in.
    std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        const QFileInfo x(a);
        const QFileInfo y(b);
        if (x.path() != y.path())
            return NaturalLess(x.path(), y.path());
        return NaturalLess(x.fileName(), y.fileName());
    });
}
