/*
 * Gives the settings tests a store whose surroundings they control: a temporary folder, a fixed
 * clock, a password store with its own key file, and a catcher for errors and log lines. The put
 * and get helpers build and read the binary records at byte offsets, in little-endian order
 * whatever the machine. A test prepares files, calls open(), and opens again to stand for the next
 * run, since the stores share the folder and the passwords.
 */
#pragma once

#include "core/Errorhandling.h"
#include "core/TInit.h"
#include "core/TSysInfo.h"
#include "platform/secret/EncryptedFileSecretStore.h"
#include "tests/support/TestSupport.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// A settings store on a temporary init folder with a fixed clock, and what its error box and
// log would have shown.
namespace settingstest {

using namespace testsupport;

inline const double kNow = EncodeDateTime(2008, 3, 30, 10, 15, 42, 0).value();

inline void put8(QByteArray &b, qsizetype at, std::uint8_t v)
{
    b[at] = static_cast<char>(v);
}
// The put helpers overwrite in place and never enlarge the array, so the offset plus the width
// must lie inside it. Offsets need no alignment.
inline void put32(QByteArray &b, qsizetype at, std::int32_t v)
{
    qToLittleEndian(v, b.data() + at);
}
inline void put64(QByteArray &b, qsizetype at, double v)
{
    qToLittleEndian(v, b.data() + at);
}
inline std::int32_t get32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<std::int32_t>(b.constData() + at);
}
// Writes no terminator; the text ends where the array already holds a zero.
inline void putText(QByteArray &b, qsizetype at, const QByteArray &text)
{
    std::memcpy(b.data() + at, text.constData(), static_cast<size_t>(text.size()));
}

// Collects what the error box and the log would have shown.
class Reports
{
public:
    Reports()
    {
        m_previous =
            SetErrorSink([this](const QString &, const QString &message) { errors << message; });
        s_warnings = &warnings;
        // Qt takes a plain function pointer here, so the lambda can't capture and reaches the list
        // through the static pointer. That allows one Reports at a time. The message type is
        // ignored, so debug lines are collected as well.
        m_handler =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
                if (s_warnings)
                    s_warnings->append(text);
            });
    }
    ~Reports()
    {
        // The old handler goes back before the pointer is cleared, and both before the lists are
        // destroyed.
        qInstallMessageHandler(m_handler);
        s_warnings = nullptr;
        SetErrorSink(std::move(m_previous));
    }
    QStringList errors;
    QStringList warnings;

private:
    static inline QStringList *s_warnings = nullptr;
    ErrorSink m_previous;
    QtMessageHandler m_handler = nullptr;
};

class Settings : public testing::Test
{
protected:
    // Declared first because the password paths below are made from it, and so destroyed last,
    // after the members that use the folder.
    QTemporaryDir dir;
    TSysInfo sysInfo{[] { return kNow; }};
    EncryptedFileSecretStore passwords{dir.filePath("init/user.pwd"),
                                       dir.filePath("config/user.key")};
    Reports reports;

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(init())); }
    QString init() const { return dir.filePath("init"); }
    QString data() const { return dir.filePath("Tarvola/data"); }
    QString file(const QString &name) const { return init() + "/" + name; }
    std::unique_ptr<TInit> open()
    {
        return std::make_unique<TInit>(init(), data(), sysInfo, &passwords);
    }

    // Every file under the init folder and the secret store's folders.
    QByteArray everythingWritten() const
    {
        QByteArray all;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            all += readFile(it.next());
        return all;
    }
};

} // namespace settingstest
