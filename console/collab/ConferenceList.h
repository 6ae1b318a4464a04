#pragma once
// The conferences of the console's conference view: the phone system's simple conferences, from its
// simple-conference list reply, and those of the conferencing web service. Each entry knows whether
// it can take a call now and how to move a call into its conference.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCall;

class TConfListEntry {
public:
    // The kinds: a conference of the phone system, one of the conferencing web service.
    static constexpr int SimpleKind = 0;
    static constexpr int PowerKind = 1;

    virtual ~TConfListEntry() = default;
    TConfListEntry(const TConfListEntry &) = delete;
    TConfListEntry &operator=(const TConfListEntry &) = delete;

    int Kind() const { return m_Kind; }
    QString Id() const { return m_Id; }
    QString Host() const { return m_Host; }

    virtual bool CanAddCall() const = 0;

protected:
    TConfListEntry(int kind, const QString &id, const QString &host) : m_Kind(kind), m_Id(id), m_Host(host) {}

private:
    int m_Kind;
    QString m_Id;
    QString m_Host;
};

// A conference of the phone system; its id is the conference's id there.
class TSimpleConfListEntry : public TConfListEntry {
public:
    TSimpleConfListEntry(const QString &id, const QString &host) : TConfListEntry(SimpleKind, id, host) {}

    bool CanAddCall() const override { return true; }
    // Nothing for a null call or an empty id; the engine's answer is not used.
    void AddCall(TCall *call) const;
};

// A conference of the conferencing web service; id is the conference's name.
class TPowerConfListEntry : public TConfListEntry {
public:
    TPowerConfListEntry(int32_t conferenceId, const QString &name, int64_t confGuid, const QString &host,
                        const QString &description, int32_t freeChannels, int32_t pendingChannels,
                        int32_t duration, int32_t delegateCount);

    int32_t ConferenceId() const { return m_ConferenceId; }
    int64_t ConfGuid() const { return m_ConfGuid; }
    QString Description() const { return m_Description; }
    int32_t FreeChannels() const { return m_FreeChannels; }
    int32_t PendingChannels() const { return m_PendingChannels; }
    int32_t Duration() const { return m_Duration; }
    int32_t DelegateCount() const { return m_DelegateCount; }

    bool CanAddCall() const override { return m_FreeChannels > 0 || m_PendingChannels > 0; }
    // Hands the GUID and the channel to the engine as signed decimal text; the engine refuses a text
    // longer than 16 characters. Nothing for a null call.
    void AddCall(TCall *call, int64_t audioChannelId) const;

private:
    int32_t m_ConferenceId;
    int64_t m_ConfGuid;
    QString m_Description;
    int32_t m_FreeChannels;
    int32_t m_PendingChannels;
    int32_t m_Duration;
    int32_t m_DelegateCount;
};

class TConferenceList {
public:
    // The text of a conference room's host box (room index 0 or 1).
    using TRoomHost = std::function<QString(int room)>;

    // Without a room host, a room's host is empty.
    explicit TConferenceList(TRoomHost roomHost = {});
    TConferenceList(const TConferenceList &) = delete;
    TConferenceList &operator=(const TConferenceList &) = delete;

    int Count() const { return static_cast<int>(m_Entries.size()); }
    // Null outside 0 to Count() - 1.
    TConfListEntry *GetEntry(int index) const;

    void Clear();
    // Remove the entries of one kind; the others keep their order.
    void ClearSimpleConferences();
    void ClearPowerConferences();

    // The simple-conference list reply: UTF-16 big-endian text up to the first NUL, one conference a
    // line.
    void AddSimpleConferences(const uint8_t *data, int len);
    // The id is the line's first comma-separated field; the host is the room host's text when the id
    // is a room's name. A line with no field adds nothing and gives 0.
    int AddSimpleConference(const QString &line);
    int AddPowerConference(int32_t conferenceId, const QString &name, int64_t confGuid, const QString &host,
                           const QString &description, int32_t freeChannels, int32_t pendingChannels,
                           int32_t duration, int32_t delegateCount);

private:
    void RemoveKind(int kind);
    int Append(std::unique_ptr<TConfListEntry> entry);

    TRoomHost m_RoomHost;
    std::vector<std::unique_ptr<TConfListEntry>> m_Entries;
};

// The main window's list; null before it is made and after it is gone.
extern TConferenceList *gp_ConferenceList;
