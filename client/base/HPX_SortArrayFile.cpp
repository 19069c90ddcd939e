/*
 * Sorts a file list in place with an insertion sort whose backward search jumps in steps.
 * HPX_SortArrayFileCheckReplace alone decides the order, and does so strictly, so entries that
 * compare equal keep their sequence in both directions. Pending events are handled during the
 * sort, so no event handler may change the list meanwhile.
 */
#include "client/base/HPX_SortArrayFile.h"

#include "client/base/MessageBoxes.h"
#include "client/base/modMain.h"

#include <QCollator>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// The collator is built at the first call and kept. Names that differ only in case compare as
// equal.
int compareText(const QString &a, const QString &b)
{
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}

template <typename T> bool before(const T &a, const T &b, bool ascending)
{
    return ascending ? a < b : b < a;
}

} // namespace

// Order 0 is ascending, any other value descending. An unknown key gives false for each pair,
// which leaves the list as it was.
bool HPX_SortArrayFileCheckReplace(const FileListEntry &item, const FileListEntry &element,
                                   int order, int key)
{
    const bool ascending = order == 0;
    switch (key) {
    case 0: {
        const int primary = compareText(item.PrimaryText, element.PrimaryText);
        const int byName = primary != 0 ? primary : compareText(item.FileName, element.FileName);
        return before(byName, 0, ascending);
    }
    case 1:
        return before(compareText(item.FileName, element.FileName), 0, ascending);
    case 2:
        return before(item.SortNumber, element.SortNumber, ascending);
    case 3:
        return before(item.FileTime, element.FileTime, ascending);
    default:
        return false;
    }
}

bool HPX_SortArrayFile(modMain &main, std::vector<FileListEntry> &list, int order, int key)
{
    if (list.empty()) {
        main.Boxes().Show(
            QStringLiteral("De door u opgegeven array is ongeldig of bevat geen gegevens."),
            MessageBoxes::Exclamation, QString());
        return false;
    }
    const auto goesBefore = [&](const FileListEntry &item, std::size_t at) {
        return HPX_SortArrayFileCheckReplace(item, list[at], order, key);
    };
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (goesBefore(list[i], i - 1)) {
            // A copy, because the shift below overwrites list[i].
            const FileListEntry item = list[i];
            // A jump that widens with the index finds the place in few compares in long lists.
            const auto step = static_cast<std::ptrdiff_t>(std::nearbyint(i / 100.0)) + 1;
            auto j = static_cast<std::ptrdiff_t>(i) - 1;
            while (j >= 0 && goesBefore(item, static_cast<std::size_t>(j)))
                j -= step;
            // The jump may overshoot, so the exact place is sought forward from here. For i = 250
            // the step is 3: j runs 249, 246, 243, and if the item does not go before entry 243,
            // its place is 244, 245 or 246.
            auto at = static_cast<std::size_t>(std::max<std::ptrdiff_t>(j, 0));
            while (at < i && !goesBefore(item, at))
                ++at;
            // Moves the entries from at to i - 1 up by one, last first because source and target
            // overlap.
            std::move_backward(list.begin() + static_cast<std::ptrdiff_t>(at),
                               list.begin() + static_cast<std::ptrdiff_t>(i),
                               list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            list[at] = item;
        }
        if (i % 10 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return true;
}
