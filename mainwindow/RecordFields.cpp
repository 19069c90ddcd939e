/*
 * Checks settings text against Windows-1252 before it is accepted. RecordFieldRefusal words the
 * reason for one field, and AcceptRecordFields goes through the fields in order, shows the first
 * reason and leads the user to that edit.
 */
#include "mainwindow/RecordFields.h"

#include "core/widgets/StandardWidgets.h"
#include "platform/text/Characters.h"
#include "platform/text/Cp1252.h"

#include <QLineEdit>
#include <QTabWidget>

QString RecordFieldRefusal(const RecordField &field)
{
    // A zero character is turned down apart from the encoding test, because it would end the
    // zero-terminated text early.
    const QString character = characters::firstNot(field.edit->text(), [](QStringView c) {
        return c.front() != QChar(0) && cp1252::canEncode(c.toString());
    });
    if (character.isEmpty())
        return QString();
    QString text = field.edit->echoMode() == QLineEdit::Normal
                       ? field.name + QStringLiteral(" bevat het teken '") + character +
                             QStringLiteral("', dat niet ") + field.destination +
                             QStringLiteral(" kan worden.")
                       : field.name + QStringLiteral(" bevat een teken dat niet ") +
                             field.destination + QStringLiteral(" kan worden.");
    if (!field.advice.isEmpty())
        text += QStringLiteral("\n\n") + field.advice;
    return text;
}

bool AcceptRecordFields(std::initializer_list<RecordField> fields)
{
    for (const RecordField &field : fields) {
        const QString refusal = RecordFieldRefusal(field);
        if (refusal.isEmpty())
            continue;
        ShowMessageBox(refusal, QStringLiteral("Fout"), false, 2);
        // A tab page's parent is the tab widget's stack.
        for (QWidget *w = field.edit; w && w->parentWidget(); w = w->parentWidget()) {
            // The walk goes on to the top after a match, so with nested tab widgets each level
            // turns to the page holding the edit.
            if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()))
                tabs->setCurrentWidget(w);
        }
        field.edit->setFocus();
        return false;
    }
    return true;
}
