#pragma once

#include <QString>

// A failure as the client reports it: the run-time error number, its description and the
// component that raised it. System errors are turned into these numbers here and nowhere else.
struct ClientError
{
    // The run-time error numbers the client tells apart.
    enum Number : int {
        InvalidCall = 5,
        OutOfMemory = 7,
        BadFileName = 52,
        FileNotFound = 53,
        FileAlreadyOpen = 55,
        DeviceIO = 57,
        FileAlreadyExists = 58,
        DiskFull = 61,
        TooManyFiles = 67,
        DeviceUnavailable = 68,
        PermissionDenied = 70,
        PathFileAccess = 75,
        PathNotFound = 76,
    };

    int Number = 0;
    QString Description;
    QString Source = ProjectName();

    // The source of errors raised by the client's own code.
    static QString ProjectName() { return QStringLiteral("KDXClient"); }

    // An error of the client's own code; an empty description takes the number's own text.
    static ClientError Raised(int number, const QString &description = QString());
    // The error an errno value stands for. ENOENT is "file not found" when path's folder
    // exists, "path not found" otherwise (path may be empty).
    static ClientError FromErrno(int errnoValue, const QString &path = QString());
    static QString DescriptionOf(int number);
};
