#pragma once

#include "core/PresentationSets.h"

#include <QFont>
#include <QString>

class TElementsInfo;
class TfrmTableSettings;

// The table-settings command of the table windows and the main window: opens the dialog on the
// type's candidates and current elements; after OK the element list and count, the rules and
// the font hold the user's choice and the answer is true.
bool EditTableSettings(TfrmTableSettings &dialog, const TElementsInfo &catalogue,
                       const QString &caption, const PresentationSets::ElementList &candidates,
                       PresentationSets::ElementList &elements, int &count, int tableType,
                       PresentationSets::RuleList *rules, QFont *font);
