#pragma once

#include <QString>

#include <memory>
#include <vector>

class clsRas;

// What the dial-up classes share: the engine, the result of the last call, and the rules for
// recording failures, for the setters only a list may use, and for an index outside a list.
class clsRasObject
{
public:
    qint32 LastResult() const { return m_lastResult; }

protected:
    explicit clsRasObject(clsRas &engine) : m_engine(engine) {}

    // Notes a failed call as this object's and the engine's last error; gives the result.
    qint32 Failed(qint32 result);
    qint32 Succeeded()
    {
        m_lastResult = 0;
        return 0;
    }
    // True while a list fills its items; otherwise records that the property cannot be set.
    bool ListFilling() const;

    // The item at the index, or nothing after reporting it as a failure of className's Item.
    template <typename T>
    std::shared_ptr<T> ItemAt(const std::vector<std::shared_ptr<T>> &items, qint32 index,
                              const char *className) const
    {
        if (index >= 0 && static_cast<size_t>(index) < items.size())
            return items[static_cast<size_t>(index)];
        ReportOutOfRange(className, index);
        return nullptr;
    }

    clsRas &m_engine;
    qint32 m_lastResult = 0;

private:
    void ReportOutOfRange(const char *className, qint32 index) const;
};
