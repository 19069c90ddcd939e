#include "presentations/EditTableSettings.h"

#include "presentations/TableSettingsLists.h"
#include "presentations/TfrmTableSettings.h"

bool EditTableSettings(TfrmTableSettings &dialog, const TElementsInfo &catalogue,
                       const QString &caption, const PresentationSets::ElementList &candidates,
                       PresentationSets::ElementList &elements, int &count, int tableType,
                       PresentationSets::RuleList *rules, QFont *font)
{
    TwoListItems available;
    TwoListItems selected;
    TableSettingsLists::Build(candidates, elements, count, catalogue, available, selected);
    dialog.setWindowTitle(caption);
    if (!dialog.Setup(QStringLiteral("Beschikbare elementen:"),
                      QStringLiteral("Geselecteerde elementen:"), QStringLiteral("Fout"), true,
                      true, &available, &selected, false, 0, QString(), false, 0, QString(),
                      tableType, rules, font))
        return false;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    count = TableSettingsLists::Apply(selected, elements);
    return true;
}
