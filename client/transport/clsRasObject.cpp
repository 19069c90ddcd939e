/*
 * Carries out the shared failure rules of the dial-up classes by passing each failure on to the
 * engine.
 */
#include "client/transport/clsRasObject.h"

#include "client/base/ClientError.h"
#include "client/transport/clsRas.h"

namespace {

constexpr qint32 kNotUpdateable = 1111;
constexpr int kSubscriptOutOfRange = 9;

} // namespace

qint32 clsRasObject::Failed(qint32 result)
{
    m_lastResult = result;
    m_engine.Record(result);
    return result;
}

// A refused setter leaves its mark in the engine only; m_lastResult does not change.
bool clsRasObject::ListFilling() const
{
    if (m_engine.State().RasListFilling)
        return true;
    m_engine.Record(kNotUpdateable, QStringLiteral("Property Not Updateable"));
    return false;
}

// Index 3 on the phone entries is reported as "clsRasPhoneEntries!Item(3)".
void clsRasObject::ReportOutOfRange(const char *className, qint32 index) const
{
    m_engine.Report(QLatin1String(className) + QStringLiteral("!Item(%1)").arg(index),
                    ClientError::Raised(kSubscriptOutOfRange,
                                        QStringLiteral("Subscript valt buiten het bereik")));
}
