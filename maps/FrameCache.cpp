/*
 * Stores composed images by frame address and keeps their total size in m_bytes. UseState must
 * come before Find and Keep, so that no image of another view is returned.
 */
#include "maps/FrameCache.h"

void FrameCache::UseState(const QByteArray &state)
{
    if (state == m_state)
        return;
    Clear();
    m_state = state;
}

const FrameCache::Kept *FrameCache::Find(const void *frame, const void *layer,
                                         std::uint32_t layerGeneration) const
{
    const auto found = m_kept.find(frame);
    if (found == m_kept.end())
        return nullptr;
    const Kept &kept = found->second;
    // The generation counts only when there is a layer; a frame kept without one matches a null
    // layer.
    if (kept.Layer != layer || (layer && kept.LayerGeneration != layerGeneration))
        return nullptr;
    return &kept;
}

bool FrameCache::Keep(const void *frame, Kept kept)
{
    // The old image goes first, even when the new one then does not fit.
    Drop(frame);
    const qint64 size = kept.Image.sizeInBytes();
    if (m_bytes + size > m_budget)
        return false;
    m_bytes += size;
    m_kept[frame] = std::move(kept);
    return true;
}

// Must be called before a frame is freed, since a new frame could get the same address.
void FrameCache::Drop(const void *frame)
{
    const auto found = m_kept.find(frame);
    if (found == m_kept.end())
        return;
    m_bytes -= found->second.Image.sizeInBytes();
    m_kept.erase(found);
}

void FrameCache::Clear()
{
    m_kept.clear();
    m_bytes = 0;
}
