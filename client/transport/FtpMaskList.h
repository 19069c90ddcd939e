#pragma once

#include <QRegularExpression>
#include <QString>

#include <vector>

// The file masks of a listing, separated by ";": "*" any run of characters, "?" one character,
// "#" one digit, "[list]" one character of the list (ranges such as "a-z" included) and
// "[!list]" one outside it. Matched without regard to case.
class FtpMaskList
{
public:
    // "*", "." and "*.*" ask for everything, as does an empty text.
    explicit FtpMaskList(const QString &pattern);

    bool isEmpty() const { return m_masks.empty(); }
    // True when name matches one of the masks, or when there are none.
    bool matches(const QString &name) const;

private:
    static QString toRegularExpression(const QString &mask);

    std::vector<QRegularExpression> m_masks;
};
