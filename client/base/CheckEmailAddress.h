#pragma once

#include <QString>

class MessageBoxes;

// Accepts an empty address or one of ASCII letters, digits and "@.-_" with text before the first
// "@", a dot at least one character behind it and no dot at the end. The caller's text is
// lower-cased in place; a rejected address is shown to the user, naming the first character
// that cannot be sent where there is one.
bool CheckEmailAddress(MessageBoxes &boxes, QString &address);

// The same check without the box: what it would show, or empty when the address passes.
QString EmailAddressRefusal(const QString &address);
