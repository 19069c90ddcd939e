#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

// A Windows-style INI file: section and key names compared without regard to case, values read
// and written one key at a time, every other line (comments, unknown keys, their order and
// bytes) kept as it was. The text is Windows-1252; a value that Windows-1252 cannot hold is
// written as UTF-8 behind a byte order mark, and read back so, so that no value is altered.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QString &path) { load(path); }

    // A missing file loads as empty and succeeds; an unreadable one fails, with errno saying
    // why (EISDIR for a folder).
    bool load(const QString &path);
    bool save(QString *error = nullptr) const;
    bool saveAs(const QString &path, QString *error = nullptr) const;
    // Applied on every save (e.g. owner-only for files that hold secrets).
    void setPermissions(QFileDevice::Permissions permissions) { m_permissions = permissions; }

    void fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    QString path() const { return m_path; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // The value with blanks trimmed and one pair of enclosing quotes removed, or fallback when
    // the key is absent.
    QString readString(const QString &section, const QString &key,
                       const QString &fallback = QString()) const;
    std::optional<QString> value(const QString &section, const QString &key) const;
    // Leading digits as a decimal integer (an optional sign first); fallback when absent.
    int readInteger(const QString &section, const QString &key, int fallback) const;

    // Changes the key in place or adds it at the end of its section. A value with CR, LF or
    // NUL is refused (it would add keys); one that reading would trim is written in quotes.
    bool writeString(const QString &section, const QString &key, const QString &value);
    // True for a value with CR, LF or NUL, which writeString refuses.
    static bool breaksLine(const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void addSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

private:
    // Where a line's bytes stand in m_bytes, and its name in m_text: the file as read, one
    // character a byte. A line written since has its own, in m_ownBytes and m_ownNames, at the
    // place's complement.
    struct Line
    {
        qsizetype offset = 0;
        qsizetype length = 0;
        qsizetype nameOffset = 0; // of a section's or a key's name
        qsizetype nameLength = 0;
        bool isSection = false;
        bool isKey = false;
    };
    void clearLines();
    // A new line of these bytes, made of spelt's name at that offset (or of nothing but bytes).
    Line ownLine(QByteArray bytes, const QString &spelt = QString(), qsizetype at = 0);
    // Gives the line these bytes, its own from now on.
    void setBytes(Line &line, QByteArray bytes);
    QByteArrayView bytesOf(const Line &line) const;
    QStringView nameOf(const Line &line) const;
    // The position of the first section of that name in m_sectionLines; -1 when there is none.
    qsizetype findSection(const QString &section) const;
    // The line after the section's last; for -1, the first section's line.
    size_t sectionEnd(qsizetype s) const;
    qsizetype findKey(const QString &section, const QString &key) const;
    // The key's line in the section at that position (-1: none).
    qsizetype findKeyIn(qsizetype s, const QString &key) const;
    bool isNamed(const Line &line, const QString &name) const;
    // After a blank line, unless the last is blank already.
    void appendSection(const QString &section);
    // Every change of the lines goes through these, which keep m_sectionLines in step.
    void insertLine(size_t at, Line line);
    void eraseLines(size_t from, size_t to);
    void appendLine(Line line);

    QString m_path;
    QByteArray m_bytes;
    QString m_text;
    std::vector<QByteArray> m_ownBytes;
    std::vector<QString> m_ownNames;
    std::vector<Line> m_lines;
    // The lines that open a section, in order: look-ups pass over these rather than every line.
    std::vector<size_t> m_sectionLines;
    QByteArray m_eol = "\r\n";
    std::optional<QFileDevice::Permissions> m_permissions;
};
