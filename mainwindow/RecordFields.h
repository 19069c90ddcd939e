#pragma once

#include <QString>

#include <initializer_list>

class QLineEdit;

// A settings record's text field as its edit holds it. The record keeps Windows-1252 bytes and
// a terminating zero, so a character without a byte would go out and be saved as another one.
struct RecordField
{
    QLineEdit *edit;
    QString name;        // what the box calls the field: "De gebruikersnaam"
    QString destination; // where the character cannot go: "naar de FTP-server verzonden"
    QString advice;      // a paragraph of its own under the reason; may be empty
};

// Why the field's text cannot be kept as typed; empty when it can. The sign of a field shown
// as "*" is not named, as that would show part of the secret.
QString RecordFieldRefusal(const RecordField &field);

// The first field whose text cannot be kept is told in one box and gets the focus, on its tab;
// true when every field can be kept.
bool AcceptRecordFields(std::initializer_list<RecordField> fields);
