#include "platform/ini/IniFile.h"

#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1252.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// As QByteArray::trimmed() would leave it empty, without making the copy.
bool isBlank(const QByteArray &raw)
{
    return QByteArrayView(raw).trimmed().isEmpty();
}

// Narrows [begin, end) of the bytes to what QString::trimmed() keeps of their text.
void trim(const QByteArray &bytes, qsizetype &begin, qsizetype &end)
{
    const char *data = bytes.constData();
    while (begin < end && cp1252::isSpace(data[begin]))
        ++begin;
    while (end > begin && cp1252::isSpace(data[end - 1]))
        --end;
}

} // namespace

IniFile::Line IniFile::parse(QByteArray raw)
{
    Line line;
    line.raw = std::move(raw);
    // The marks are ASCII, which Windows-1252 keeps as they are: only the name is decoded.
    const QByteArray &bytes = line.raw;
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    trim(bytes, begin, end);
    if (begin == end)
        return line;
    if (bytes[begin] == '[') {
        const qsizetype close = bytes.indexOf(']', begin);
        qsizetype nameBegin = begin + 1;
        qsizetype nameEnd = close < 0 ? end : close;
        trim(bytes, nameBegin, nameEnd);
        line.isSection = true;
        line.section = cp1252::decode(bytes.constData() + nameBegin, nameEnd - nameBegin);
    } else if (bytes[begin] != ';') {
        const qsizetype eq = bytes.indexOf('=', begin);
        if (eq > begin) {
            qsizetype nameEnd = eq;
            trim(bytes, begin, nameEnd);
            line.isKey = true;
            line.key = cp1252::decode(bytes.constData() + begin, nameEnd - begin);
        }
    }
    return line;
}

// Plain system calls: the registry is read on every look-up, most often where it is missing.
bool IniFile::load(const QString &path)
{
    m_path = path;
    m_lines.clear();
    m_sectionLines.clear();
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ::stat(native.constData(), &info) != 0;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size) + 1);
    char block[16384];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(block, got);
    }
    ::close(fd);
    fromBytes(bytes);
    return true;
}

void IniFile::fromBytes(const QByteArray &bytes)
{
    m_lines.clear();
    m_sectionLines.clear();
    m_lines.reserve(static_cast<size_t>(bytes.count('\n')) + 1);
    m_eol = (bytes.contains("\r\n") || !bytes.contains('\n')) ? QByteArray("\r\n") : "\n";
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const qsizetype length = end - start - (end > start && bytes[end - 1] == '\r' ? 1 : 0);
        appendLine(parse(bytes.mid(start, length)));
        start = end + 1;
    }
}

QByteArray IniFile::toBytes() const
{
    QByteArray out;
    for (const Line &line : m_lines) {
        out += line.raw;
        out += m_eol;
    }
    return out;
}

bool IniFile::save(QString *error) const
{
    return saveAs(m_path, error);
}

bool IniFile::saveAs(const QString &path, QString *error) const
{
    return files::saveAtomically(path, toBytes(), error, m_permissions);
}

qsizetype IniFile::findSection(const QString &section) const
{
    for (size_t s = 0; s < m_sectionLines.size(); ++s) {
        if (sameName(m_lines[m_sectionLines[s]].section, section))
            return static_cast<qsizetype>(s);
    }
    return -1;
}

size_t IniFile::sectionEnd(qsizetype s) const
{
    const auto next = static_cast<size_t>(s + 1);
    return next < m_sectionLines.size() ? m_sectionLines[next] : m_lines.size();
}

qsizetype IniFile::findKey(const QString &section, const QString &key) const
{
    const qsizetype s = findSection(section);
    if (s < 0)
        return -1;
    const size_t end = sectionEnd(s);
    for (size_t i = m_sectionLines[static_cast<size_t>(s)] + 1; i < end; ++i) {
        const Line &line = m_lines[i];
        if (line.isKey && sameName(line.key, key))
            return static_cast<qsizetype>(i);
    }
    return -1;
}

void IniFile::insertLine(size_t at, Line line)
{
    const auto later = std::lower_bound(m_sectionLines.begin(), m_sectionLines.end(), at);
    for (auto i = later; i != m_sectionLines.end(); ++i)
        ++*i;
    if (line.isSection)
        m_sectionLines.insert(later, at);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void IniFile::eraseLines(size_t from, size_t to)
{
    const auto first = std::lower_bound(m_sectionLines.begin(), m_sectionLines.end(), from);
    const auto later = std::lower_bound(first, m_sectionLines.end(), to);
    for (auto i = later; i != m_sectionLines.end(); ++i)
        *i -= to - from;
    m_sectionLines.erase(first, later);
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(from),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(to));
}

void IniFile::appendLine(Line line)
{
    if (line.isSection)
        m_sectionLines.push_back(m_lines.size());
    m_lines.push_back(std::move(line));
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) >= 0;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(m_sectionLines.size()));
    for (const size_t line : m_sectionLines)
        out << m_lines[line].section;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const qsizetype s = findSection(section);
    if (s < 0)
        return out;
    const size_t end = sectionEnd(s);
    for (size_t i = m_sectionLines[static_cast<size_t>(s)] + 1; i < end; ++i) {
        const Line &line = m_lines[i];
        if (line.isKey)
            out << line.key;
    }
    return out;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0)
        return std::nullopt;
    // What unquote() gives of the text after the '=', found in the bytes as parse() does.
    const QByteArray &raw = m_lines[static_cast<size_t>(i)].raw;
    qsizetype begin = raw.indexOf('=') + 1;
    qsizetype end = raw.size();
    trim(raw, begin, end);
    if (end - begin >= 2 && (raw[begin] == '"' || raw[begin] == '\'') &&
        raw[end - 1] == raw[begin]) {
        ++begin;
        --end;
    }
    return cp1252::decode(raw.constData() + begin, end - begin);
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &fallback) const
{
    return value(section, key).value_or(fallback);
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    const auto text = value(section, key);
    if (!text)
        return fallback;
    const QString t = text->trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    long long result = 0;
    for (; i < t.size() && t[i].isDigit() && result < 0x80000000LL; ++i)
        result = result * 10 + t[i].digitValue();
    if (negative)
        result = -result;
    return static_cast<int>(std::clamp<long long>(result, INT_MIN, INT_MAX));
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            return false;
    }
    QString stored = value;
    if (unquote(value) != value)
        stored = QLatin1Char('"') + value + QLatin1Char('"');
    const QByteArray encoded = cp1252::encode(stored);

    const qsizetype existing = findKey(section, key);
    if (existing >= 0) {
        // The line keeps its key as spelt, which is what parsing the new line would give.
        Line &line = m_lines[static_cast<size_t>(existing)];
        line.raw = cp1252::encode(line.key) + '=' + encoded;
        return true;
    }
    QByteArray raw = cp1252::encode(key) + '=' + encoded;
    addSection(section);
    // A name that does not survive the file's text is not found again: the key then goes with
    // the lines before the first section.
    const qsizetype s = findSection(section);
    const size_t first = s < 0 ? 0 : m_sectionLines[static_cast<size_t>(s)] + 1;
    // After the last non-blank line of the section.
    size_t at = sectionEnd(s);
    while (at > first && isBlank(m_lines[at - 1].raw))
        --at;
    insertLine(at, parse(std::move(raw)));
    return true;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::addSection(const QString &section)
{
    if (findSection(section) >= 0)
        return;
    if (!m_lines.empty() && !isBlank(m_lines.back().raw))
        appendLine(parse(QByteArray()));
    appendLine(parse('[' + cp1252::encode(section) + ']'));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    const qsizetype i = findKey(section, key);
    if (i >= 0)
        eraseLines(static_cast<size_t>(i), static_cast<size_t>(i) + 1);
}

void IniFile::eraseSection(const QString &section)
{
    const qsizetype s = findSection(section);
    if (s >= 0)
        eraseLines(m_sectionLines[static_cast<size_t>(s)], sectionEnd(s));
}
