#include "mainwindow/ApplicationFactories.h"

#include "applications/TfrmToepVentileren.h"
#include "mainwindow/TPresentationOpeners.h"

void RegisterApplicationFactories(TPresentationOpeners &openers)
{
    openers.SetFactory(ChildWindowClass::ToepVentileren,
                       [](TMainFrame &frame, const PresentationKind &, TNimbarDbModule *module) {
                           return new TfrmToepVentileren(frame, module);
                       });
}
