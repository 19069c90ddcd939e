#include "mainwindow/IndexOrder.h"

#include <algorithm>

namespace {

QChar third(const QString &name)
{
    return name.size() > 2 ? name.at(2) : QChar();
}

bool sameGroup(const QString &a, const QString &b, ImportRoad road)
{
    const Qt::CaseSensitivity cs =
        road == ImportRoad::Ftp ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return a.left(2).compare(b.left(2), cs) == 0;
}

// The third character is the first digit of the day: in a group that runs from day 0x to
// day 2x or 3x, the month has turned, and the names of the old month go first.
void moveMonthBoundary(QStringList &names, ImportRoad road)
{
    qsizetype i = 0;
    while (i < names.size()) {
        qsizetype j = i + 1;
        while (j < names.size() && sameGroup(names.at(i), names.at(j), road))
            ++j;
        if (third(names.at(i)) == u'0' && third(names.at(j - 1)) > u'1') {
            // The first name holds "0", so at most one pass round the group.
            for (qsizetype moves = i; moves < j && third(names.at(j - 1)) != u'0'; ++moves)
                names.move(j - 1, i);
        }
        i = j;
    }
}

} // namespace

void IndexOrder::Order(QStringList &names, ImportRoad road)
{
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    moveMonthBoundary(names, road);
    if (road == ImportRoad::Ftp) {
        std::stable_partition(names.begin(), names.end(), [](const QString &name) {
            return name.left(2).compare(QLatin1String("ep"), Qt::CaseInsensitive) != 0;
        });
    }
}
