#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <unordered_map>

// The composed visible area of each frame of a film, kept for one view and state. The state
// is every input of a composition but the frame itself (view, colours, palette, switches,
// marker), as bytes: another state drops everything. A frame is kept with the layer values
// it was composed with, so a refreshed layer is composed again. Past the budget no further
// frame is kept.
class FrameCache
{
public:
    static constexpr qint64 kDefaultBudget = qint64(128) * 1024 * 1024;

    struct Kept
    {
        QImage Image;
        const void *Layer = nullptr;
        std::uint32_t LayerGeneration = 0;
        bool Drawn = false;
        bool Forecast = false;
        bool HasForecast = false;
    };

    // Drops everything when the state differs from the one kept.
    void UseState(const QByteArray &state);
    // Null when the frame is not kept or its layer changed since.
    const Kept *Find(const void *frame, const void *layer, std::uint32_t layerGeneration) const;
    // False when the budget does not allow it.
    bool Keep(const void *frame, Kept kept);
    void Drop(const void *frame);
    void Clear();

    int Count() const { return int(m_kept.size()); }
    qint64 Bytes() const { return m_bytes; }
    qint64 Budget() const { return m_budget; }
    void SetBudget(qint64 bytes) { m_budget = bytes; }

private:
    QByteArray m_state;
    std::unordered_map<const void *, Kept> m_kept;
    qint64 m_bytes = 0;
    qint64 m_budget = kDefaultBudget;
};
