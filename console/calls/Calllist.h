#pragma once
// The console's own list of the calls it has seen: one item per TCall, holding a reference on it and
// what the console keeps beside the call (the recall information of a returned call, the script and
// media file chosen when it rang). GUI thread only.
#include "engine/Call.h"

#include <QString>

#include <memory>
#include <vector>

class TCallListItem {
public:
    // Adds a reference on the call when it is not null.
    explicit TCallListItem(TCall *call);
    // Releases that reference.
    ~TCallListItem();
    TCallListItem(const TCallListItem &) = delete;
    TCallListItem &operator=(const TCallListItem &) = delete;

    // The call's cause and reminder number; without a call, ClearRecallInfo.
    void SaveRecallInfo();
    void ClearRecallInfo();

    // 0: nothing saved.
    CallCause RecallCause() const { return m_RecallCause; }
    // The number the call had been transferred to before it came back; empty: nothing saved.
    QString TransferTarget() const { return m_TransferTarget; }
    TCall *Call() const { return m_Call; }

    QString ScriptFile;
    QString MediaFile;
    // Set while this item's media file plays.
    bool MediaPlaying = false;

private:
    CallCause m_RecallCause = 0;
    QString m_TransferTarget;
    TCall *m_Call;
};

class TCallList {
public:
    TCallList();
    ~TCallList();
    TCallList(const TCallList &) = delete;
    TCallList &operator=(const TCallList &) = delete;

    int Count() const { return static_cast<int>(m_Items.size()); }

    // The index of the call's item, appended (with one reference) when the call has none yet; -1
    // for a null call or when no item could be made.
    int AddCallItem(TCall *call);
    // Frees the call's item, releasing its reference; the index it had, -1 when there was none.
    int RemoveCallItem(TCall *call);
    // The item of this very call object; when none and addIfMissing, AddCallItem's new item.
    TCallListItem *FindCallItem(TCall *call, bool addIfMissing);
    // The first item whose call's Id equals the text exactly (letter case counts).
    TCallListItem *FindCallItemById(const QString &id) const;
    // The first call, in list order, in state CSIncoming.
    TCall *FindIncomingCall() const;
    // Null out of range.
    TCallListItem *GetItem(int index) const;
    // Frees every item from the last to the first.
    void ClearItems();

private:
    int IndexOf(const TCall *call) const;

    std::vector<std::unique_ptr<TCallListItem>> m_Items;
};
