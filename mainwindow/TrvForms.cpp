/*
 * Makes the forms that live beside the frame, puts each in its global pointer and connects the log
 * and the map settings to the frame. The frame is the Qt parent and deletes the forms, while this
 * object only fills and clears the globals. Some globals stay null when IniT or SysInfo is
 * missing, so code that uses them has to test first.
 */
#include "mainwindow/TrvForms.h"

#include "core/TCity.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TNbFolders.h"
#include "core/TSysInfo.h"
#include "core/widgets/TfrmChooseCity.h"
#include "core/widgets/TfrmDatumInstelling.h"
#include "core/widgets/TfrmDragDropForm.h"
#include "core/widgets/TfrmPeriodeInstellingen.h"
#include "core/widgets/TfrmPeriodeObs.h"
#include "core/widgets/TfrmPeriodeObsDag.h"
#include "mainwindow/ApplicationFactories.h"
#include "mainwindow/TFtpCommThread.h"
#include "mainwindow/TfrmAbout.h"
#include "mainwindow/TfrmCommLog.h"
#include "mainwindow/TfrmInstellingenCommBronnen.h"
#include "mainwindow/TfrmInstellingenCommOphalen.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TfrmProxyServerSettings.h"
#include "maps/TfrmKaartInstellingen.h"
#include "maps/TfrmRadarDlColors.h"
#include "maps/TfrmRadarNlColors.h"
#include "presentations/TfrmTableSettings.h"

#include <QPointer>

TrvForms::TrvForms(TfrmMain &frame, const TNbFolders &folders)
{
    RegisterApplicationFactories(frame.Openers());
    frmAbout = new TfrmAbout(&frame);
    frmPeriodeInstellingen = new TfrmPeriodeInstellingen(&frame);
    frmChooseCity = new TfrmChooseCity(&frame);
    frmDragDropForm = new TfrmDragDropForm(&frame);
    // The two fetch dialogs edit the settings store, which a start-up that failed early lacks.
    if (IniT && SysInfo) {
        // Both globals are needed for this pair: without SysInfo the second form is not made
        // either, although it takes only IniT.
        frmInstellingenCommOphalen = new TfrmInstellingenCommOphalen(*IniT, *SysInfo, &frame);
        frmInstellingenCommBronnen = new TfrmInstellingenCommBronnen(*IniT, &frame);
    }
    frmDatumInstelling = new TfrmDatumInstelling(&frame);
    // The form takes SysInfo by reference, so without it frmPeriodeObs stays null.
    if (SysInfo)
        frmPeriodeObs = new TfrmPeriodeObs(*SysInfo, &frame);
    frmPeriodeObsDag = new TfrmPeriodeObsDag(&frame);
    frmRadarDlColors = new TfrmRadarDlColors(frame, IniT, &frame);
    frmRadarGbColors = new TfrmRadarGbColors(frame, IniT, &frame);
    frmRadarNlColors = new TfrmRadarNlColors(IniT, &frame);
    frmProxyServerSettings = new TfrmProxyServerSettings(&frame);

    frmCommLog = new TfrmCommLog(IniT, &frame);
    // The frame keeps the callback below, but the log form can be deleted first. The QPointer then
    // turns null and later lines are dropped instead of reaching a freed form.
    const QPointer<TfrmCommLog> log(frmCommLog);
    frame.SetCommLog([log](const QString &line) {
        if (log)
            log->AddLine(line);
    });
    // The settings keep the level for a thread made later; the running one takes it at once.
    frmCommLog->SetDebugLevelSink([&frame](int level) {
        // Tested at each call, because the thread may not exist when the level is changed.
        if (frame.FtpThread)
            frame.FtpThread->SetDebugLevel(level);
    });

    // Without IniT the form gets a null pointer for the presentation sets.
    frmTableSettings = new TfrmTableSettings(IniT ? &IniT->GetPresentationSets() : nullptr,
                                             ElementsInfo, folders.DesktopFolder(), &frame);
    // The city pointers are read at this moment and stay owned by the frame, so the frame must
    // have made its cities before this constructor runs.
    frmKaartInstellingen = new TfrmKaartInstellingen(
        IniT, {frame.NlCity.get(), frame.DlCity.get(), frame.GbCity.get()}, ElementsInfo,
        [&frame] { frame.ApplyMapSettings(); }, &frame);
}

// Deletes nothing. It has to run before the frame is destroyed, so that no global is left pointing
// at a form the frame has freed.
TrvForms::~TrvForms()
{
    frmKaartInstellingen = nullptr;
    frmTableSettings = nullptr;
    frmCommLog = nullptr;
    frmProxyServerSettings = nullptr;
    frmRadarNlColors = nullptr;
    frmRadarGbColors = nullptr;
    frmRadarDlColors = nullptr;
    frmPeriodeObsDag = nullptr;
    frmPeriodeObs = nullptr;
    frmDatumInstelling = nullptr;
    frmInstellingenCommBronnen = nullptr;
    frmInstellingenCommOphalen = nullptr;
    frmDragDropForm = nullptr;
    frmChooseCity = nullptr;
    frmPeriodeInstellingen = nullptr;
    frmAbout = nullptr;
}
