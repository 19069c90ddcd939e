#pragma once

// A data folder with one imported item and the globals a presentation window reads, for the
// window benchmarks.
#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/support/FakeMainFrame.h"

#include <QDir>
#include <QTemporaryDir>

namespace bench {

struct InstalledData
{
    // Makes the data and init folders and an empty current database.
    void createDatabase()
    {
        QDir().mkpath(dir.path() + "/data");
        QDir().mkpath(dir.path() + "/init");
        module.CreateDatabase(dir.path() + "/data");
        module.OpenDatabase(dir.path() + "/data", "NimbdCur");
    }

    // Imports item as a fetch would and sets up the globals the windows read.
    void install(const ProviderDataSet::Item &item)
    {
        const QString inbox = dir.path() + "/inbox/";
        QDir().mkpath(inbox);
        ProviderDataSet::write(item, inbox);
        FetchedImport::importItem(module, item, inbox);
        SysInfo = new TSysInfo;
        IniT = new TInit(dir.path() + "/init", dir.path() + "/data", *SysInfo, nullptr);
        units = *IniT->GetProgramSettings(TInit::Current);
        ElementsInfo = new TElementsInfo(module, units);
    }

    QTemporaryDir dir;
    TNimbarDbModule module{dir.path() + "/data", QString(), "NimbdCur"};
    ProgramSettings units;
    testsupport::FakeMainFrame frame;
};

} // namespace bench
