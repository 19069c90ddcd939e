#include "tests/core/ImportTestSupport.h"

#include "core/DateTimeHelpers.h"

#include <QDir>

const double ImportTest::kNow = *EncodeDateTime(2024, 3, 10, 12, 0, 0, 0);

void ImportTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(data()));
    ASSERT_TRUE(QDir().mkpath(inbox()));
    m_module = std::make_unique<TNimbarDbModule>(data(), m_dir.path(), QStringLiteral("NimbdAkt"));
    ASSERT_TRUE(m_module->CreateDatabase(data()).ok());
    m_module->OpenDatabase(data(), QStringLiteral("NimbdAkt"));
    m_module->SetSysInfo(&m_sysInfo);
    m_db = std::make_unique<Inspect>(data());
}

QString ImportTest::folderOf(int dataKind) const
{
    const auto *def = m_module->FetchFileDefOf(dataKind);
    return def ? def->Folder : QString();
}

QString ImportTest::put(const ProviderDataSet::Item &item)
{
    EXPECT_TRUE(ProviderDataSet::write(item, inbox()));
    return inbox() + item.indexName;
}

QStringList ImportTest::filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
