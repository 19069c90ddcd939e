/*
 * Runs the table-settings dialog on two lists made from the candidates and the current elements,
 * and writes the chosen elements back after OK.
 */
#include "presentations/EditTableSettings.h"

#include "presentations/TableSettingsLists.h"
#include "presentations/TfrmTableSettings.h"
#include "presentations/components/TfrmDragDrop.h"

bool EditTableSettings(TfrmTableSettings &dialog, const TElementsInfo &catalogue,
                       const QString &caption, const PresentationSets::ElementList &candidates,
                       PresentationSets::ElementList &elements, int &count, int tableType,
                       PresentationSets::RuleList *rules, QFont *font)
{
    TwoListItems available;
    TwoListItems selected;
    TableSettingsLists::Build(candidates, elements, count, catalogue, available, selected);
    dialog.setWindowTitle(caption);
    // The dialog gets the addresses of the two local lists, which live until this function returns
    // and so outlast exec().
    if (!dialog.Setup(QStringLiteral("Beschikbare elementen:"),
                      QStringLiteral("Geselecteerde elementen:"), QStringLiteral("Fout"), true,
                      true, &available, &selected, false, 0, QString(), false, 0, QString(),
                      tableType, rules, font))
        return false;
    // A refused setup or a cancelled dialog returns before Apply, so elements and count keep their
    // old values.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The chooser hands back texts only, which two elements may share; its list items still
    // carry their elements.
    count = TableSettingsLists::Apply(dialog.frmDragDrop->Items(dialog.frmDragDrop->tlstDest),
                                      elements);
    return true;
}
