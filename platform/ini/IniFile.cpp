#include "platform/ini/IniFile.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/FileHelpers.h"
#include "platform/text/Cp1252.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameName(QStringView a, const QString &b)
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

// Marks a value written as UTF-8: the byte order mark, which no Windows-1252 text begins with
// ("ï»¿"). Only a value that Windows-1252 cannot hold, or one that begins with those three
// characters, is written so; every other value keeps its single bytes.
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr qsizetype kUtf8MarkSize = 3;

bool needsUtf8(const QString &value)
{
    return !cp1252::canEncode(value) || value.startsWith(QStringView(u"\u00EF\u00BB\u00BF"));
}

// The text of UTF-8 bytes, a byte order mark of their own kept; nothing where they are no UTF-8.
std::optional<QString> utf8Text(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// The value's text: UTF-8 behind the mark, Windows-1252 otherwise (also where the bytes behind
// the mark are no UTF-8, as a file written elsewhere may hold them).
QString decodeValue(const char *bytes, qsizetype length)
{
    if (length >= kUtf8MarkSize && QByteArrayView(bytes, kUtf8MarkSize) == kUtf8Mark) {
        if (auto text = utf8Text(QByteArrayView(bytes + kUtf8MarkSize, length - kUtf8MarkSize)))
            return *std::move(text);
    }
    return cp1252::decode(bytes, length);
}

// As QByteArray::trimmed() would leave it empty, without making the copy.
bool isBlank(QByteArrayView bytes)
{
    return bytes.trimmed().isEmpty();
}

// Narrows [begin, end) of the bytes to what QString::trimmed() keeps of their text.
void trim(QByteArrayView bytes, qsizetype &begin, qsizetype &end)
{
    while (begin < end && cp1252::isSpace(bytes[begin]))
        ++begin;
    while (end > begin && cp1252::isSpace(bytes[end - 1]))
        --end;
}

// Room for a round of writes at the first: a settings write adds up to some forty lines.
template <typename Own> void reserveOwn(std::vector<Own> &own)
{
    if (own.capacity() == 0)
        own.reserve(16);
}

// What a line is, and where in its bytes its name stands.
struct Parsed
{
    bool isSection = false;
    bool isKey = false;
    qsizetype nameBegin = 0;
    qsizetype nameEnd = 0;
};

// The marks are ASCII, which Windows-1252 keeps as they are: the bytes are searched, not the text.
Parsed parse(QByteArrayView bytes)
{
    Parsed line;
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    trim(bytes, begin, end);
    if (begin == end)
        return line;
    if (bytes[begin] == '[') {
        const qsizetype close = bytes.indexOf(']', begin);
        line.isSection = true;
        line.nameBegin = begin + 1;
        line.nameEnd = close < 0 ? end : close;
    } else if (bytes[begin] != ';') {
        const qsizetype eq = bytes.indexOf('=', begin);
        if (eq <= begin)
            return line;
        line.isKey = true;
        line.nameBegin = begin;
        line.nameEnd = eq;
    }
    trim(bytes, line.nameBegin, line.nameEnd);
    return line;
}

} // namespace

IniFile::Line IniFile::ownLine(QByteArray bytes, const QString &spelt, qsizetype at)
{
    const Parsed parsed = parse(bytes);
    Line line;
    line.isSection = parsed.isSection;
    line.isKey = parsed.isKey;
    if (parsed.isSection || parsed.isKey) {
        line.nameOffset = ~static_cast<qsizetype>(m_ownNames.size());
        line.nameLength = parsed.nameEnd - parsed.nameBegin;
        // Where the name is the ASCII it was made of, it reads back as spelt: no decoding.
        reserveOwn(m_ownNames);
        if (line.nameLength > 0 && parsed.nameBegin == at && line.nameLength == spelt.size() &&
            QtPrivate::isAscii(QStringView(spelt)))
            m_ownNames.push_back(spelt);
        else
            m_ownNames.push_back(
                cp1252::decode(bytes.constData() + parsed.nameBegin, line.nameLength));
    }
    setBytes(line, std::move(bytes));
    return line;
}

void IniFile::setBytes(Line &line, QByteArray bytes)
{
    if (line.offset < 0) {
        m_ownBytes[static_cast<size_t>(~line.offset)] = std::move(bytes);
        return;
    }
    line.offset = ~static_cast<qsizetype>(m_ownBytes.size());
    reserveOwn(m_ownBytes);
    m_ownBytes.push_back(std::move(bytes));
}

QByteArrayView IniFile::bytesOf(const Line &line) const
{
    return line.offset < 0 ? QByteArrayView(m_ownBytes[static_cast<size_t>(~line.offset)])
                           : QByteArrayView(m_bytes).sliced(line.offset, line.length);
}

QStringView IniFile::nameOf(const Line &line) const
{
    return line.nameOffset < 0 ? QStringView(m_ownNames[static_cast<size_t>(~line.nameOffset)])
                               : QStringView(m_text).sliced(line.nameOffset, line.nameLength);
}

void IniFile::clearLines()
{
    m_lines.clear();
    m_sectionLines.clear();
    m_bytes.clear();
    m_text.clear();
    m_ownBytes.clear();
    m_ownNames.clear();
}

// Plain system calls: the registry is read on every look-up, most often where it is missing.
bool IniFile::load(const QString &path)
{
    m_path = path;
    clearLines();
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    // Where the name leads nowhere the file is missing; otherwise it is missing only when it
    // cannot even be looked at.
    if (fd < 0) {
        const int failure = errno;
        if (failure == ENOENT || failure == ENOTDIR || ::stat(native.constData(), &info) != 0)
            return true;
        errno = failure;
        return false;
    }
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int failure = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = failure;
        return false;
    }
    const QByteArray bytes = files::readRest(fd, info.st_size);
    ::close(fd);
    fromBytes(bytes);
    return true;
}

void IniFile::fromBytes(const QByteArray &bytes)
{
    clearLines();
    // The lines stand in the file's bytes, and their names in its text, both whole: no line
    // needs copies of its own until it is written.
    m_bytes = bytes;
    m_text = cp1252::decode(bytes);
    m_lines.reserve(static_cast<size_t>(bytes.count('\n')) + 1);
    m_sectionLines.reserve(static_cast<size_t>(bytes.count('[')));
    m_eol = (bytes.contains("\r\n") || !bytes.contains('\n')) ? QByteArray("\r\n") : "\n";
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        Line line;
        line.offset = start;
        line.length = end - start - (end > start && bytes[end - 1] == '\r' ? 1 : 0);
        const Parsed parsed = parse(QByteArrayView(bytes).sliced(start, line.length));
        line.isSection = parsed.isSection;
        line.isKey = parsed.isKey;
        line.nameOffset = start + parsed.nameBegin;
        line.nameLength = parsed.nameEnd - parsed.nameBegin;
        appendLine(std::move(line));
        start = end + 1;
    }
}

QByteArray IniFile::toBytes() const
{
    qsizetype size = 0;
    for (const Line &line : m_lines)
        size += bytesOf(line).size() + m_eol.size();
    QByteArray out;
    out.reserve(size);
    for (const Line &line : m_lines) {
        out += bytesOf(line);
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

bool IniFile::isNamed(const Line &line, const QString &name) const
{
    // Qt compares one character to one, so names of other lengths never match.
    return line.nameLength == name.size() && sameName(nameOf(line), name);
}

qsizetype IniFile::findSection(const QString &section) const
{
    for (size_t s = 0; s < m_sectionLines.size(); ++s) {
        if (isNamed(m_lines[m_sectionLines[s]], section))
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
    return findKeyIn(findSection(section), key);
}

qsizetype IniFile::findKeyIn(qsizetype s, const QString &key) const
{
    if (s < 0)
        return -1;
    const size_t end = sectionEnd(s);
    for (size_t i = m_sectionLines[static_cast<size_t>(s)] + 1; i < end; ++i) {
        const Line &line = m_lines[i];
        if (line.isKey && isNamed(line, key))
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
        out << nameOf(m_lines[line]).toString();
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
            out << nameOf(line).toString();
    }
    return out;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0)
        return std::nullopt;
    // What unquote() gives of the text after the '=', found in the bytes as parse() does.
    const QByteArrayView bytes = bytesOf(m_lines[static_cast<size_t>(i)]);
    qsizetype begin = bytes.indexOf('=') + 1;
    qsizetype end = bytes.size();
    trim(bytes, begin, end);
    if (end - begin >= 2 && (bytes[begin] == '"' || bytes[begin] == '\'') &&
        bytes[end - 1] == bytes[begin]) {
        ++begin;
        --end;
    }
    return decodeValue(bytes.data() + begin, end - begin);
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

bool IniFile::breaksLine(const QString &value)
{
    // Qt's searches: a loop here would have the fuzzer trace three comparisons a character.
    return value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) ||
           value.contains(QChar(0));
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (breaksLine(value))
        return false;
    const bool utf8 = needsUtf8(value);
    QByteArray text;
    if (utf8) {
        text = kUtf8Mark + value.toUtf8();
        // A lone surrogate would come back as another character.
        if (utf8Text(QByteArrayView(text).sliced(kUtf8MarkSize)) != value)
            return false;
    }
    // In quotes where reading would trim it. Behind the mark only its end can be trimmed.
    const bool quoted = utf8 ? cp1252::isSpace(text.back()) : unquote(value) != value;
    qsizetype s = findSection(section);
    const qsizetype existing = findKeyIn(s, key);
    // A line changed keeps its key as spelt, which is what parsing the new line would give.
    const QStringView name = existing >= 0 ? nameOf(m_lines[static_cast<size_t>(existing)]) : key;
    QByteArray bytes;
    bytes.reserve(name.size() + (utf8 ? text.size() : value.size()) + 3);
    cp1252::append(bytes, name);
    bytes += '=';
    if (quoted)
        bytes += '"';
    if (utf8)
        bytes += text;
    else
        cp1252::append(bytes, value);
    if (quoted)
        bytes += '"';
    if (existing >= 0) {
        setBytes(m_lines[static_cast<size_t>(existing)], std::move(bytes));
        return true;
    }
    if (s < 0) {
        appendSection(section);
        // A name that does not survive the file's text is not found again: the key then goes
        // with the lines before the first section.
        s = findSection(section);
    }
    const size_t first = s < 0 ? 0 : m_sectionLines[static_cast<size_t>(s)] + 1;
    // After the last non-blank line of the section.
    size_t at = sectionEnd(s);
    while (at > first && isBlank(bytesOf(m_lines[at - 1])))
        --at;
    insertLine(at, ownLine(std::move(bytes), key, 0));
    return true;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::addSection(const QString &section)
{
    if (findSection(section) < 0)
        appendSection(section);
}

void IniFile::appendSection(const QString &section)
{
    if (!m_lines.empty() && !isBlank(bytesOf(m_lines.back())))
        appendLine(ownLine(QByteArray()));
    appendLine(ownLine('[' + cp1252::encode(section) + ']', section, 1));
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
