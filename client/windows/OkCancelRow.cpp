/*
 * Builds the two buttons as children of the dialog and puts them after a stretch in a layout that
 * has no parent until the caller adds it to its own.
 */
#include "client/windows/OkCancelRow.h"

#include <QHBoxLayout>
#include <QPushButton>

OkCancelRow::OkCancelRow(QWidget *dialog)
    : layout(new QHBoxLayout), ok(new QPushButton(QStringLiteral("&Ok"), dialog)),
      cancel(new QPushButton(QStringLiteral("&Annuleren"), dialog))
{
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addStretch();
    layout->addWidget(ok);
    layout->addWidget(cancel);
}
