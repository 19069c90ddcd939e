/*
 * Keeps one check box in step with whether the desktop can show a tray icon: the caller passes the
 * answer to Offer, which sets state, access and tooltip together.
 */
#include "client/windows/HiddenRunChoice.h"

#include <QCheckBox>
#include <QSystemTrayIcon>

bool HiddenRunChoice::DesktopHasTray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QString HiddenRunChoice::UnavailableText()
{
    return QStringLiteral("Niet beschikbaar: dit bureaublad heeft geen plaats voor een pictogram "
                          "naast het klokje, dus het venster blijft tijdens het communiceren "
                          "zichtbaar.");
}

void HiddenRunChoice::Offer(QCheckBox *box, bool checked, bool enabled, bool trayAvailable)
{
    // Greyed while it is set, so that setting it is taken for no click.
    box->setEnabled(false);
    // Without a tray the box shows unchecked even when checked is true, since true && false gives
    // false.
    box->setChecked(checked && trayAvailable);
    box->setEnabled(enabled && trayAvailable);
    box->setToolTip(trayAvailable ? QString() : UnavailableText());
}
