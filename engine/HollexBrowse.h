#pragma once
// Looks for phone systems: one who_is datagram towards a broadcast address, the answers collected for
// Wait seconds, and the systems that answered as four lists in step (name, address, version, type).
// Answers are only listed; nothing is sent to a found system until the operator chooses it.
#include "platform/Component.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;
class QWidget;
class TUdpDiscovery;

using TNotifyEvent = std::function<void(QObject *Sender)>;

// What one discovery answer says of the system that sent it.
struct THollexBrowseAnswer {
    std::string Name;
    std::string Version;
    std::string Type;
};

class THollexBrowse : public TComponent {
public:
    explicit THollexBrowse(TComponent *owner = nullptr, const QString &name = QStringLiteral("HollexBrowse"));
    ~THollexBrowse() override;
    THollexBrowse(const THollexBrowse &) = delete;
    THollexBrowse &operator=(const THollexBrowse &) = delete;

    // Properties.
    bool DemoMode() const { return fGetDemoMode(); }
    void SetDemoMode(bool value) { fSetDemoMode(value); }
    bool AllowUI() const { return m_AllowUI; }
    void SetAllowUI(bool value) { m_AllowUI = value; }
    bool AsynBrowse() const { return m_AsynBrowse; }
    void SetAsynBrowse(bool value) { m_AsynBrowse = value; }
    // Seconds during which answers are collected.
    int Wait() const { return m_Wait; }
    void SetWait(int seconds) { m_Wait = seconds; }
    int Found() const { return m_Found; }
    std::string Caption() const { return m_Caption; }
    void SetCaption(const std::string &value) { fWriteCaption(value); }
    std::string BroadcastAddress() const { return m_BroadcastAddress; }
    void SetBroadcastAddress(const std::string &value) { m_BroadcastAddress = value; }
    // The UDP port the who_is datagram goes to.
    int DiscoveryPort() const { return m_DiscoveryPort; }
    void SetDiscoveryPort(int port) { m_DiscoveryPort = port; }
    // At most this many systems are listed by one discovery.
    int MaxFound() const { return m_MaxFound; }
    void SetMaxFound(int count) { m_MaxFound = count; }
    std::string Names(int index) const { return GetName(index); }
    std::string Addresses(int index) const { return GetAddress(index); }
    std::string Versions(int index) const { return GetVersion(index); }
    std::string Types(int index) const { return GetType(index); }

    // End of an asynchronous discovery.
    TNotifyEvent OnBrowse;

    // True only when an asynchronous discovery was started; a synchronous one returns false once it
    // has ended, and Found and the lists then hold its results.
    bool Browse();
    // Empty out of range.
    std::string GetName(int index) const;
    std::string GetAddress(int index) const;
    std::string GetVersion(int index) const;
    std::string GetType(int index) const;

    void fWriteCaption(const std::string &value) { m_Caption = value; }
    void fSetDemoMode(bool value) { m_DemoMode = value; }
    bool fGetDemoMode() const { return m_DemoMode; }

    // Lists one answer (GUI thread, after the collection has ended).
    void TFTPBrowse(uint32_t sourceAddress, const uint8_t *pData, int len);
    // The asynchronous discovery's time is up.
    void AsynBrowseCallback();

    // The answer read up to its first carriage return; false unless it carries class="CPU" and a name.
    static bool ParseAnswer(const uint8_t *data, std::size_t length, THollexBrowseAnswer &answer);
    // Most significant byte first.
    static std::string DottedAddress(uint32_t address);

private:
    int WaitMs() const;
    // Takes the collected answers into the lists.
    void ListAnswers();
    QWidget *OwnerWidget() const;

    bool m_DemoMode = false;
    bool m_AllowUI = false;
    bool m_AsynBrowse = false;
    int m_Wait = 10;
    int m_Found = 0;
    std::string m_Caption = "Ovarn";
    std::string m_BroadcastAddress = "255.255.255.255";
    // Phone systems answer who_is where they serve data files.
    int m_DiscoveryPort = 69;
    int m_MaxFound = 64;

    std::unique_ptr<TUdpDiscovery> m_Discovery;
    QTimer *m_Timer;
    std::vector<std::string> m_Names;
    std::vector<std::string> m_Addresses;
    std::vector<std::string> m_Versions;
    std::vector<std::string> m_Types;
};
