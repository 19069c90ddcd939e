/*
 * Builds the stored state that tests of the map settings start from, with its files in one
 * temporary folder. SetUp goes in order of need: folders, error sink, settings, place files, then
 * the database and the element catalogue on it. Tests change the settings through current(), check
 * the written result with saved() and read integers out of it with at32().
 */
#pragma once

#include "core/Errorhandling.h"
#include "core/ProgramSettings.h"
#include "core/TCity.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "tests/fixtures/CityFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

// A settings store on a temporary init folder, three small place tables and the element
// catalogue on a new weather database: what the map settings dialog and the legends read.
class MapSettingsStore : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(init()));
        ASSERT_TRUE(QDir().mkpath(data()));
        // Installed before the settings store is built, so that messages from its loading are
        // collected too. The lambda holds this, which is why TearDown must put the old sink back
        // before the fixture goes.
        m_previousSink =
            SetErrorSink([this](const QString &, const QString &message) { errors << message; });
        settings = std::make_unique<TInit>(init(), data(), sysInfo, nullptr);
        const char *const prefixes[] = {"NL", "DL", "GB"};
        const char *const files[] = {"NlCity.dat", "DlCity.dat", "GbCity.dat"};
        for (int map = 0; map < 3; ++map) {
            QList<CityFileWriter::Record> records;
            for (int i = 0; i < placeCount; ++i) {
                CityFileWriter::Record r;
                r.name = QByteArray(prefixes[map]) + " plaats " + QByteArray::number(i);
                records << r;
            }
            ASSERT_TRUE(CityFileWriter::write(dir.filePath(files[map]), records));
            cities[map] = std::make_unique<TCity>(dir.path(), files[map], 1.0f, 1.0f);
        }
        // Made on its folder: a module made on none would open a database in "/".
        module = std::make_unique<TNimbarDbModule>(data(), QString(), "NimbdAkt");
        ASSERT_TRUE(module->CreateDatabase(data()).ok());
        module->OpenDatabase(data(), "NimbdAkt");
        ASSERT_TRUE(module->NimbarDatabase.isConnected());
        units.WindSpeedUnit = 1;
        catalogue = std::make_unique<TElementsInfo>(*module, units);
    }
    void TearDown() override { SetErrorSink(m_previousSink); }

    QString init() const { return dir.filePath("init"); }
    QString data() const { return dir.filePath("data"); }
    MapSettings &current() { return *settings->GetMapSettings(TInit::Current); }
    // What the store writes at the end of the run.
    QByteArray saved()
    {
        // The bytes come from disk after Save; a file that cannot be opened gives an empty array.
        settings->Save();
        QFile file(init() + "/mappres.ini");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }
    // Reads four little-endian bytes, aligned or not. The caller keeps offset + 4 within
    // bytes.size().
    static std::int32_t at32(const QByteArray &bytes, qsizetype offset)
    {
        return qFromLittleEndian<std::int32_t>(bytes.constData() + offset);
    }

    static constexpr int placeCount = 5;
    // Declared before the other objects so that it is destroyed after them: the folder goes only
    // when the store, the tables and the database module are gone.
    QTemporaryDir dir;
    TSysInfo sysInfo;
    std::unique_ptr<TInit> settings;
    std::unique_ptr<TCity> cities[3];
    std::unique_ptr<TNimbarDbModule> module;
    ProgramSettings units;
    std::unique_ptr<TElementsInfo> catalogue;
    QStringList errors;

private:
    ErrorSink m_previousSink;
};
