#pragma once

#include <QStringList>

// The two roads by which fetched index files reach the importers.
enum class ImportRoad {
    Ftp,    // the fetch thread: names in lower case, ensembles last
    Client, // the client program's inbox: names as the client wrote them
};

// The order in which index files are handed to the importers: sorted, with the last days of the
// month that has ended before the first days of the new one.
class IndexOrder
{
public:
    static void Order(QStringList &names, ImportRoad road);
};
