#pragma once

#include <QString>

class QCheckBox;

// The one rule for the check box that offers the hidden run (only an icon beside the clock), in
// the settings dialog and in the session window alike: it can be chosen only where the desktop
// has a notification area for the icon. Where it has none the box is greyed, shows the hidden
// run off and says why, so that no choice is taken that would hide the window without an icon.
class HiddenRunChoice
{
public:
    // Whether the desktop has a notification area now.
    static bool DesktopHasTray();
    // Why the box is greyed where the desktop has none.
    static QString UnavailableText();
    // Shows the choice: checked and enabled as asked where the icon can be shown.
    static void Offer(QCheckBox *box, bool checked, bool enabled, bool trayAvailable);
};
