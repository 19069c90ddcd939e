#include "mainwindow/ApplicationFactories.h"

#include "applications/TfrmToepBespuiten.h"
#include "applications/TfrmToepLuchtvochtig.h"
#include "applications/TfrmToepVentileren.h"
#include "mainwindow/TPresentationOpeners.h"

void RegisterApplicationFactories(TPresentationOpeners &openers)
{
    openers.SetFactory(ChildWindowClass::ToepVentileren,
                       [](TMainFrame &frame, const PresentationKind &, TNimbarDbModule *module) {
                           return new TfrmToepVentileren(frame, module);
                       });
    openers.SetFactory(ChildWindowClass::ToepBespuiten,
                       [](TMainFrame &frame, const PresentationKind &, TNimbarDbModule *module) {
                           return new TfrmToepBespuiten(frame, module);
                       });
    openers.SetFactory(ChildWindowClass::ToepLuchtvochtig,
                       [](TMainFrame &frame, const PresentationKind &, TNimbarDbModule *) {
                           return new TfrmToepLuchtvochtig(frame);
                       });
}
