#include "core/StagedFile.h"

#include "platform/faults/FaultPoint.h"
#include "platform/files/FileHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

const QString StagedFile::kPrefix = QStringLiteral(".import-");

StagedFile::StagedFile(const QString &source, const QString &target) : m_target(target)
{
    if (!QFileInfo(source).isFile()) {
        m_error = QStringLiteral("%1 is missing").arg(source);
        return;
    }
    QTemporaryFile reserved(QFileInfo(target).absolutePath() + u'/' + kPrefix +
                            QStringLiteral("XXXXXX"));
    if (!reserved.open()) {
        m_error = reserved.errorString();
        return;
    }
    reserved.setAutoRemove(false);
    const QString temporary = reserved.fileName();
    reserved.close();
    if (!files::copyFileKeepTime(source, temporary, &m_error)) {
        QFile::remove(temporary);
        return;
    }
    m_temporary = temporary;
    faults::faultPoint(faults::FaultKind::Write);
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
