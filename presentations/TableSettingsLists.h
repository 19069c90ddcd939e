#pragma once

#include "core/PresentationSets.h"
#include "core/widgets/TwoListMove.h"

class TElementsInfo;

// The chooser's two lists for a table type and the element list its result makes: texts are
// the elements' names, with the unit where it is fixed, each carrying its element number.
class TableSettingsLists
{
public:
    // selected: the entries above 0 of all slots that the catalogue knows, in slot order;
    // available: the candidates the catalogue knows that are not among the first count slots.
    static void Build(const PresentationSets::ElementList &candidates,
                      const PresentationSets::ElementList &elements, int count,
                      const TElementsInfo &catalogue, TwoListItems &available,
                      TwoListItems &selected);
    // The element each chosen item carries, in order, from slot 0; the number written. Texts
    // may repeat (two amounts with one name and unit), so the text says nothing.
    static int Apply(const TwoListItems &chosen, PresentationSets::ElementList &elements);
};
