#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace characters {

// The first character of the text that fits refuses, a surrogate pair taken as one character;
// empty when it takes them all. What a refusal names to the user.
QString firstNot(QStringView text, const std::function<bool(QStringView character)> &fits);

} // namespace characters
