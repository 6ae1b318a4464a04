#pragma once
// A list that owns its entries: index-based access that gives null out of range,
// and removal that frees. Settings lists derive from it with their entry type.
#include <memory>
#include <vector>

template <typename T> class TOwningList {
public:
    TOwningList() = default;
    ~TOwningList() { ClearAll(); }
    TOwningList(const TOwningList &) = delete;
    TOwningList &operator=(const TOwningList &) = delete;

    int Count() const { return static_cast<int>(m_Items.size()); }
    // Takes over the entry; returns its index.
    int Add(T *item) {
        m_Items.emplace_back(item);
        return Count() - 1;
    }
    // Null out of range.
    T *GetItem(int index) const {
        return InRange(index) ? m_Items[static_cast<std::size_t>(index)].get() : nullptr;
    }
    // Frees the entry; an index out of range does nothing.
    void Delete(int index) {
        if (InRange(index))
            m_Items.erase(m_Items.begin() + index);
    }
    // Frees every entry, the last first.
    void ClearAll() {
        while (!m_Items.empty())
            m_Items.pop_back();
    }
    // Moves an entry to another position; either index out of range does nothing.
    void Move(int from, int to) {
        if (!InRange(from) || !InRange(to) || from == to)
            return;
        std::unique_ptr<T> item = std::move(m_Items[static_cast<std::size_t>(from)]);
        m_Items.erase(m_Items.begin() + from);
        m_Items.insert(m_Items.begin() + to, std::move(item));
    }

private:
    bool InRange(int index) const { return index >= 0 && index < Count(); }

    std::vector<std::unique_ptr<T>> m_Items;
};
