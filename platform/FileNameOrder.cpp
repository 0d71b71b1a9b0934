/*
 * Walks two names in step, comparing digit runs as numbers without converting them, so a run of
 * any length cannot overflow.
 */
#include "FileNameOrder.h"

#include <QStringView>

namespace tessel {

namespace {

// Case-insensitive, runs of digits by their value.
int CompareFolded(const QString& a, const QString& b)
{
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            int ie = i, je = j;
            while (ie < a.size() && a[ie].isDigit())
                ++ie;
            while (je < b.size() && b[je].isDigit())
                ++je;
            // Leading zeros do not count; then the longer run is the larger.
            int is = i, js = j;
            // Stops before the last digit, so that "000" keeps one "0" and equals "0".
            while (is < ie - 1 && a[is] == QLatin1Char('0'))
                ++is;
            while (js < je - 1 && b[js] == QLatin1Char('0'))
                ++js;
            // "card2" against "CARD10" has runs of 1 and 2 digits, so it goes first. Runs of equal
            // length can then be compared as text.
            if (ie - is != je - js)
                return (ie - is) < (je - js) ? -1 : 1;
            const int c = QStringView(a).mid(is, ie - is).compare(QStringView(b).mid(js, je - js));
            if (c != 0)
                return c;
            i = ie;
            j = je;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

int CompareFileNames(const QString& a, const QString& b)
{
    const int c = CompareFolded(a, b);
    // "a07" and "a7" tie above; the exact characters decide, and zero is left for identical names.
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace tessel
