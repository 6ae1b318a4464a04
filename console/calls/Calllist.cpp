/*
 * Keeps one item per call, in the order the calls were added, with a reference held through the
 * item's lifetime. Lookups by call object go through IndexOf, and its -1 passes through GetItem as
 * a null item, so callers test one result for both "not listed" and "not made". Removal detaches
 * an item from the vector before freeing it, because the release can run code that comes back to
 * the list.
 */
#include "console/calls/Calllist.h"

#include <new>

TCallListItem::TCallListItem(TCall *call) : m_Call(call) {
    if (m_Call != nullptr)
        m_Call->AddRef();
    ClearRecallInfo();
}

TCallListItem::~TCallListItem() {
    if (m_Call != nullptr)
        m_Call->Release();
}

void TCallListItem::SaveRecallInfo() {
    if (m_Call == nullptr) {
        ClearRecallInfo();
        return;
    }
    // Copies, so the saved values stay as they are when the call later changes.
    m_RecallCause = m_Call->Cause();
    m_TransferTarget = m_Call->ReminderNumber();
}

void TCallListItem::ClearRecallInfo() {
    m_RecallCause = 0;
    m_TransferTarget.clear();
}

TCallList::TCallList() = default;

TCallList::~TCallList() {
    ClearItems();
}

int TCallList::IndexOf(const TCall *call) const {
    for (std::size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i]->Call() == call)
            return static_cast<int>(i);
    return -1;
}

int TCallList::AddCallItem(TCall *call) {
    if (call == nullptr)
        return -1;
    // Adding a listed call again takes no second reference, so a single RemoveCallItem undoes any
    // number of adds.
    const int index = IndexOf(call);
    if (index >= 0)
        return index;
    try {
        m_Items.push_back(std::make_unique<TCallListItem>(call));
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return Count() - 1;
}

int TCallList::RemoveCallItem(TCall *call) {
    const int index = call == nullptr ? -1 : IndexOf(call);
    if (index < 0)
        return -1;
    // Out of the list first: the release may free the call, whose destroy event may look here.
    std::unique_ptr<TCallListItem> item = std::move(m_Items[static_cast<std::size_t>(index)]);
    // The move left a null pointer in this slot; it has to go before anything walks the list,
    // since the lookups dereference each element.
    m_Items.erase(m_Items.begin() + index);
    item.reset();
    return index;
}

TCallListItem *TCallList::FindCallItem(TCall *call, bool addIfMissing) {
    // AddCallItem gives the index of an item already listed and -1 when none can be made.
    return GetItem(addIfMissing ? AddCallItem(call) : IndexOf(call));
}

TCallListItem *TCallList::FindCallItemById(const QString &id) const {
    for (const auto &item : m_Items)
        if (item->Call() != nullptr && item->Call()->Id() == id)
            return item.get();
    return nullptr;
}

TCall *TCallList::FindIncomingCall() const {
    for (const auto &item : m_Items)
        if (item->Call() != nullptr && item->Call()->ConnectionState() == CSIncoming)
            return item->Call();
    return nullptr;
}

TCallListItem *TCallList::GetItem(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_Items[static_cast<std::size_t>(index)].get();
}

void TCallList::ClearItems() {
    // Testing for empty on each pass also frees an item that a release adds meanwhile.
    while (!m_Items.empty()) {
        std::unique_ptr<TCallListItem> item = std::move(m_Items.back());
        m_Items.pop_back();
        item.reset();
    }
}
