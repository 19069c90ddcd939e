#pragma once

#include <QString>

class modMain;

// The client's small file helpers. Attributes are the platform's bits; on Linux a name that
// begins with "." is hidden, no write permission is read-only and nothing is a system file.
enum FileAttribute : int {
    ReadOnlyAttribute = 1,
    HiddenAttribute = 2,
    SystemAttribute = 4,
    DirectoryAttribute = 16,
    ArchiveAttribute = 32,
};

// Not empty and free of \ / : " < > | * ? tab, CR and LF.
bool HPX_IsValidFileName(const QString &text);

// One part of a path: 1 root (drive or server and share), 2 root and folder, 3 file name,
// 4 base name, 5 extension, 6 everything but the extension; any other selector gives "".
// "\" and "/" both separate; the path's letter case is kept.
QString SplitPath(const QString &path, int selector);

// Sets or clears one attribute bit; false only when the attributes cannot be read or written.
bool SetFileAttribute(const QString &path, int attribute, bool set);

// The name of the first entry that matches the pattern (wildcards * and ?, without regard to
// case). Mask 0 finds plain files that are not hidden; bits 2 and 16 add hidden entries and
// folders.
QString SafeDir(const QString &pattern, int mask);

// A plain file that is not hidden.
bool FileExists(const QString &path);

// True unless another program has the file open (or it cannot be opened exclusively); with ask
// the user may close it there and retry. Clears the file's read-only bit first.
bool HPX_FileAvailable(modMain &main, const QString &path, bool ask);
