/*
 * Puts the two choosers of the situation commands on screen: folders through the shared chooser,
 * save names through Qt's dialog after turning the "description|patterns" filter into Qt's own
 * form.
 */
#include "mainwindow/TSituationFileDialogs.h"

#include "core/widgets/StandardWidgets.h"

#include <QFileDialog>

bool TSituationFileDialogs::ChooseFolder(QWidget *owner, const QString &prompt,
                                         const QString &startFolder, QString *path)
{
    return BrowseForFolder(owner, prompt, path, startFolder);
}

bool TSituationFileDialogs::ChooseSaveName(QWidget *owner, const QString &title,
                                           const QString &filter, const QString &startFolder,
                                           QString *path)
{
    // "description|patterns" as Qt writes it; no patterns stands for any name.
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    // "Tekst|*.txt;*.csv" becomes "Tekst (*.txt *.csv)": Qt parts patterns by blanks, not
    // semicolons. Without a bar the whole filter is the description and the pattern is "*".
    QString patterns = bar >= 0 ? filter.mid(bar + 1).trimmed() : QString();
    if (patterns.isEmpty())
        patterns = QStringLiteral("*");
    const QString qtFilter = (bar >= 0 ? filter.left(bar).trimmed() : filter) +
                             QStringLiteral(" (") + patterns.replace(u';', u' ') + QLatin1Char(')');
    // DontConfirmOverwrite lets the name of an existing file come back without a question.
    const QString chosen = QFileDialog::getSaveFileName(owner, title, startFolder, qtFilter,
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    // On cancel path keeps the value it had.
    if (chosen.isEmpty())
        return false;
    *path = chosen;
    return true;
}
