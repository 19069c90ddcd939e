#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The frame list of a film, newest first: one record per moment holding the frame's picture
// and its observation layer. A passive container: its owner decides what is loaded, trimmed
// and shown, and frees pictures and layers itself; the list frees only the records it holds.
template <typename PictureType, typename LayerType = void> class TListOfData
{
public:
    struct str_DataListStruct
    {
        // 100 measured, 101 forecast image; pictures carry their table's value.
        std::int32_t VersionNo = 0;
        PictureType *Picture = nullptr;
        LayerType *Layer = nullptr;
        // Valid time, local.
        double FileTime = 0;
    };
    using Entry = str_DataListStruct;

    TListOfData() = default;
    TListOfData(const TListOfData &) = delete;
    TListOfData &operator=(const TListOfData &) = delete;

    int Count() const { return static_cast<int>(m_entries.size()); }

    // At position 0 (the newest) to Count (the end); a position outside that range puts the
    // entry at the nearer end.
    Entry *Insert(int position, std::unique_ptr<Entry> entry)
    {
        const int at = position < 0 ? 0 : (position > Count() ? Count() : position);
        Entry *raw = entry.get();
        m_entries.insert(m_entries.begin() + at, std::move(entry));
        return raw;
    }
    // Hands the record back to the owner, who frees its picture and layer; null for an
    // invalid index.
    std::unique_ptr<Entry> Delete(int index)
    {
        if (!valid(index))
            return nullptr;
        std::unique_ptr<Entry> entry = std::move(m_entries[static_cast<std::size_t>(index)]);
        m_entries.erase(m_entries.begin() + index);
        return entry;
    }

    Entry *GetEntry(int index) const { return valid(index) ? at(index) : nullptr; }
    PictureType *GetPicture(int index, double &fileTime) const
    {
        if (!valid(index))
            return nullptr;
        fileTime = at(index)->FileTime;
        return at(index)->Picture;
    }
    PictureType *GetPictureAndVersion(int index, double &fileTime, std::int32_t &versionNo) const
    {
        if (!valid(index))
            return nullptr;
        versionNo = at(index)->VersionNo;
        return GetPicture(index, fileTime);
    }
    LayerType *GetLayer(int index, double &fileTime) const
    {
        if (!valid(index))
            return nullptr;
        fileTime = at(index)->FileTime;
        return at(index)->Layer;
    }
    // The old pointer is not freed.
    bool SetPicture(int index, PictureType *picture)
    {
        if (!valid(index))
            return false;
        at(index)->Picture = picture;
        return true;
    }
    bool SetLayer(int index, LayerType *layer)
    {
        if (!valid(index))
            return false;
        at(index)->Layer = layer;
        return true;
    }
    bool GetFileTime(int index, double &fileTime) const
    {
        if (!valid(index))
            return false;
        fileTime = at(index)->FileTime;
        return true;
    }

private:
    bool valid(int index) const { return index >= 0 && index < Count(); }
    Entry *at(int index) const { return m_entries[static_cast<std::size_t>(index)].get(); }

    std::vector<std::unique_ptr<Entry>> m_entries;
};
