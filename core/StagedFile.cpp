#include "core/StagedFile.h"

#include "platform/faults/FaultPoint.h"
#include "platform/files/FileHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

const QString StagedFile::kPrefix = QStringLiteral(".import-");

namespace {

// A name for the copy that no file in the folder has yet.
QString freshName(const QString &folder)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = folder + u'/' + StagedFile::kPrefix;
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    return name;
}

} // namespace

StagedFile::StagedFile(const QString &source, const QString &target) : m_target(target)
{
    namespace fs = std::filesystem;
    if (!QFileInfo(source).isFile()) {
        m_error = QStringLiteral("%1 is missing").arg(source);
        return;
    }
    // The copy makes its file, refusing one that exists: a file made empty first and then
    // truncated by the copy would be written out at once when closed.
    const QString folder = QFileInfo(target).absolutePath();
    const fs::path from = files::toPath(source);
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temporary = freshName(folder);
        const fs::path to = files::toPath(temporary);
        ec.clear();
        fs::copy_file(from, to, fs::copy_options::none, ec);
        if (ec == std::errc::file_exists)
            continue;
        if (!ec) {
            const auto time = fs::last_write_time(from, ec);
            if (!ec)
                fs::last_write_time(to, time, ec);
        }
        if (ec) {
            m_error = QString::fromStdString(ec.message());
            QFile::remove(temporary);
            return;
        }
        m_temporary = temporary;
        faults::faultPoint(faults::FaultKind::Write);
        return;
    }
    m_error = QString::fromStdString(ec.message());
}

StagedFile::~StagedFile()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

bool StagedFile::Commit()
{
    if (m_temporary.isEmpty())
        return false;
    faults::faultPoint(faults::FaultKind::Rename);
    std::error_code ec;
    std::filesystem::rename(files::toPath(m_temporary), files::toPath(m_target), ec);
    if (ec) {
        m_error = QString::fromStdString(ec.message());
        return false;
    }
    m_temporary.clear();
    return true;
}
