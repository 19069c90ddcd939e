#pragma once

#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/fixtures/ProviderDataSet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A weather database made in a temporary data folder, the module on it importing with a clock
// the test sets, a folder for unpacked provider files, and the boxes recorded.
class ImportTest : public testing::Test
{
protected:
    // 10 March 2024 12:00.
    static const double kNow;

    void SetUp() override;

    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    QString inbox() const { return m_dir.filePath(QStringLiteral("TmpData")) + u'/'; }
    // The picture or text folder of a kind.
    QString folderOf(int dataKind) const;
    // Writes the item's files into the inbox; the index path.
    QString put(const ProviderDataSet::Item &item);
    // The names in a folder, hidden ones too (a left-over temporary copy shows).
    static QStringList filesIn(const QString &folder);

    QTemporaryDir m_dir;
    double m_now = kNow;
    TSysInfo m_sysInfo{[this] { return m_now; }};
    BoxRecorder m_recorder;
    std::unique_ptr<TNimbarDbModule> m_module;
    std::unique_ptr<Inspect> m_db;
};
