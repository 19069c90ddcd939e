#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// Looks for the canary markers in a file's bytes: in clear (also as UTF-16), in base64 (the
// standard and the URL alphabet, at any of the three alignments) and URL-encoded (hex digits in
// either case).
class CanaryScan
{
public:
    struct Hit
    {
        QByteArray marker;
        QString form;
    };

    explicit CanaryScan(const QList<QByteArray> &markers);

    std::vector<Hit> scan(const QByteArray &bytes) const;

private:
    struct Pattern
    {
        QByteArray bytes;
        QByteArray marker;
        QString form;
    };
    void add(const QByteArray &bytes, const QByteArray &marker, const QString &form);

    std::vector<Pattern> m_patterns;
    // The patterns by their first two bytes: a run leaves gigabytes to search, and one pass
    // that looks up each byte pair is what keeps the check from outlasting the tests.
    std::vector<std::vector<int>> m_byFirstPair;
    std::vector<int> m_short; // patterns of one byte, searched on their own
};
