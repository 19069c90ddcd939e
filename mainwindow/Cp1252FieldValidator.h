#pragma once

#include <QValidator>

// Typing into an edit of a settings record's text field: only characters that the record's
// Windows-1252 bytes can hold, so nothing is replaced when it is saved. The edit's maximum length
// keeps the text within the field.
class Cp1252FieldValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};
