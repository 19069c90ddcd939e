#pragma once

#include "client/transport/clsRasObject.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;
class clsRas;
class clsRasPhoneEntry;

// The entries of the dial-up phonebook, indexed from 0; filled when created. An entry taken
// before the list was read again stays usable but no longer follows the phonebook.
class clsRasPhoneEntries : public clsRasObject
{
public:
    explicit clsRasPhoneEntries(clsRas &engine);

    qint16 Count() const { return static_cast<qint16>(m_items.size()); }
    void Refresh() { fcnRASEnumEntries(); }
    std::shared_ptr<clsRasPhoneEntry> Item(qint32 index) const;
    // A new entry from the user; true when it was made and the list read again.
    bool Add(QWidget *owner);
    // Deletes the entry at the index; true when it was deleted and the list read again.
    bool Remove(qint32 index);

private:
    qint32 fcnRASEnumEntries();
    std::vector<std::shared_ptr<clsRasPhoneEntry>> m_items;
};
