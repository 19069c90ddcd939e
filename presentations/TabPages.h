#pragma once

#include <QTabWidget>

// Removes and frees every page of a presentation's tab control, last first; the first page stays
// current meanwhile, so that no other page is shown on its way out.
inline void ClearTabPages(QTabWidget *pages)
{
    for (int i = pages->count() - 1; i >= 0; --i) {
        QWidget *page = pages->widget(i);
        pages->removeTab(i);
        delete page;
        if (pages->count() > 0)
            pages->setCurrentIndex(0);
    }
}
