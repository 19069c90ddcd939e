#pragma once

#include <QString>

#include <vector>

class modMain;

// One element of a file list to sort.
struct FileListEntry
{
    QString PrimaryText;
    QString FileName;
    QString SpareText;
    qint32 SortNumber = 0;
    double FileTime = 0; // days since 1899-12-30
    quint32 SpareNumber = 0;
};

// Stable insertion sort on key 0 (PrimaryText, then FileName), 1 (FileName), 2 (SortNumber) or
// 3 (FileTime); order 0 ascending, any other descending. Texts compare without regard to case
// in the user's collation. An empty list is refused with a message; pending events run every
// tenth element.
bool HPX_SortArrayFile(modMain &main, std::vector<FileListEntry> &list, int order, int key);

// Whether item goes before element.
bool HPX_SortArrayFileCheckReplace(const FileListEntry &item, const FileListEntry &element,
                                   int order, int key);
