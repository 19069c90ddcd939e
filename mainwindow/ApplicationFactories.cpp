/*
 * Registers for a number of application window classes the function that makes such a window.
 * Registering makes no window: the lambdas capture nothing and get the frame, the presentation
 * kind and the database module when they are called. Each call returns a new window, and a lambda
 * leaves unnamed the arguments that its window has no use for.
 */
#include "mainwindow/ApplicationFactories.h"

#include "applications/TfrmToepBespuiten.h"
#include "applications/TfrmToepBodem.h"
#include "applications/TfrmToepGras.h"
#include "applications/TfrmToepLuchtvochtig.h"
#include "applications/TfrmToepOpkomst.h"
#include "applications/TfrmToepVentileren.h"
#include "applications/TfrmToepZon.h"
#include "core/TInit.h"
#include "mainwindow/TPresentationOpeners.h"
#include "mainwindow/TfrmMain.h"

void RegisterApplicationFactories(TPresentationOpeners &openers)
{
    openers.SetFactory(ChildWindowClass::ToepVentileren,
                       [](TMainFrame &frame, const PresentationKind &, TNimbarDbModule *module) {
                           return new TfrmToepVentileren(frame, module);
                       });
    // One class for the course (31) and the sum (32).
    openers.SetFactory(
        ChildWindowClass::ToepBodem,
        [](TMainFrame &frame, const PresentationKind &kind, TNimbarDbModule *module) {
            // The code is what tells the two uses of this class apart, so this is the one factory
            // that reads its kind.
            return new TfrmToepBodem(frame, module, kind.code);
        });
    openers.SetFactory(ChildWindowClass::ToepOpkomst,
                       [](TMainFrame &frame, const PresentationKind &, TNimbarDbModule *module) {
                           return new TfrmToepOpkomst(frame, module);
                       });
    openers.SetFactory(ChildWindowClass::ToepBespuiten,
                       [](TMainFrame &frame, const PresentationKind &, TNimbarDbModule *module) {
                           return new TfrmToepBespuiten(frame, module);
                       });
    openers.SetFactory(ChildWindowClass::ToepLuchtvochtig,
                       [](TMainFrame &frame, const PresentationKind &, TNimbarDbModule *) {
                           // This window is made from the frame alone, without the database
                           // module.
                           return new TfrmToepLuchtvochtig(frame);
                       });
    openers.SetFactory(ChildWindowClass::ToepGras,
                       [](TMainFrame &frame, const PresentationKind &, TNimbarDbModule *module) {
                           return new TfrmToepGras(frame, module);
                       });
    // The place table and the map settings are the main window's, made at start-up.
    openers.SetFactory(ChildWindowClass::ToepZon, [](TMainFrame &frame, const PresentationKind &,
                                                     TNimbarDbModule *) {
        // The frame comes in as a TMainFrame, which need not be a TfrmMain. The cast gives null
        // when it is not, and the window is then made without a place table instead of through a
        // wrong pointer.
        const auto *main = dynamic_cast<const TfrmMain *>(&frame);
        // get() lends the table: it stays the main window's property. IniT is looked at when the
        // window is opened, not when the factory is registered, and a null IniT gives null map
        // settings.
        return new TfrmToepZon(frame, main ? main->NlCity.get() : nullptr,
                               IniT ? IniT->GetMapSettings(TInit::Current) : nullptr);
    });
}
