/*
 * Steps through UTF-16 text by one or two units, so that fits is given whole surrogate pairs; an
 * unpaired surrogate, even at the very end, is passed as one unit.
 */
#include "platform/text/Characters.h"

namespace characters {

QString firstNot(QStringView text, const std::function<bool(QStringView character)> &fits)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QStringView character = text.mid(i, length);
        if (!fits(character))
            return character.toString();
        i += length;
    }
    return QString();
}

} // namespace characters
