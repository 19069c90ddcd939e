#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share: the application object some readers expect, and one scratch
// folder per process for the readers that take a file by its path.
class FuzzScratch
{
public:
    // Made on the first call and kept for the life of the process.
    static FuzzScratch &instance();

    const QString &folder() const { return m_folder; }
    // Replaces folder()/name with the bytes, making its folder when missing; false when it cannot
    // be written.
    bool write(const QString &name, const QByteArray &bytes) const;
    // Replaces the file at path, relative to the open folder (or AT_FDCWD), with the bytes in
    // one write; false when it cannot be written. Cheaper than QFile, which buffers and looks.
    static bool replace(int folder, const char *path, const QByteArray &bytes);
    static QByteArray bytes(const std::uint8_t *data, std::size_t size);

    // A stream that arrives in pieces: the first byte sets their size (1 to 256), the rest is
    // the stream.
    struct Arrivals
    {
        qsizetype pieceSize = 1;
        QByteArray stream;
        QList<QByteArray> pieces;
    };
    static Arrivals arrivals(const std::uint8_t *data, std::size_t size);

private:
    FuzzScratch();
    QString m_folder;
};
