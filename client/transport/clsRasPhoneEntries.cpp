/*
 * Keeps the phonebook's entries as a list of objects and lets the user add or remove one. A change
 * goes to the phonebook first and the whole list is then read again, so indexes may shift and
 * items are new objects.
 */
#include "client/transport/clsRasPhoneEntries.h"

#include "client/transport/RasPrompts.h"
#include "client/transport/clsRas.h"
#include "client/transport/clsRasPhoneEntry.h"
#include "platform/dialup/DialupService.h"

clsRasPhoneEntries::clsRasPhoneEntries(clsRas &engine) : clsRasObject(engine)
{
    fcnRASEnumEntries();
}

std::shared_ptr<clsRasPhoneEntry> clsRasPhoneEntries::Item(qint32 index) const
{
    return ItemAt(m_items, index, "clsRasPhoneEntries");
}

// Needs somebody to ask, since Prompts() dereferences its pointer. The check handed to the prompt
// gives the refusal text for a name, empty when there is none.
bool clsRasPhoneEntries::Add(QWidget *owner)
{
    PeerPhonebook &book = m_engine.Service()->phonebook();
    const auto check = [&book](const QString &name) {
        return clsRasPhoneEntry::NameRefusedText(book.validateName(name), name);
    };
    const std::optional<RasPrompts::NewEntry> created =
        m_engine.Prompts().CreateEntry(owner, check);
    if (!created)
        return false;
    if (const qint32 failure = book.create(created->Name, created->Options)) {
        Failed(failure);
        return false;
    }
    return fcnRASEnumEntries() == 0;
}

bool clsRasPhoneEntries::Remove(qint32 index)
{
    const std::shared_ptr<clsRasPhoneEntry> entry = Item(index);
    if (!entry)
        return false;
    if (const qint32 failure = m_engine.Service()->phonebook().remove(entry->EntryName())) {
        Failed(failure);
        return false;
    }
    return fcnRASEnumEntries() == 0;
}

// The new list replaces the old one only when complete, so a phonebook that cannot be read leaves
// the old items in place.
qint32 clsRasPhoneEntries::fcnRASEnumEntries()
{
    QStringList names;
    if (const qint32 failure = m_engine.Service()->phonebook().entries(&names))
        return Failed(failure);
    std::vector<std::shared_ptr<clsRasPhoneEntry>> items;
    RasState &state = m_engine.State();
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto entry = std::make_shared<clsRasPhoneEntry>(m_engine);
        // Without this flag SetIndex and InitEntry would refuse their values.
        state.RasListFilling = true;
        entry->SetIndex(static_cast<qint16>(i));
        entry->InitEntry(names[i]);
        state.RasListFilling = false;
        items.push_back(std::move(entry));
    }
    m_items = std::move(items);
    return Succeeded();
}
