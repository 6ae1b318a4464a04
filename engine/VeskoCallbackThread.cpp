/*
 * Takes the messages posted by the session thread and turns each into one call of an owner's
 * Notify method. Execute waits for a message, and Handle sends packets to HandlePacket, which
 * decodes them and picks the notification by type, and the rest to HandleSessionNotice. The Notify
 * calls run in the GUI thread through Synchronize while this thread waits, so one message is
 * finished before the next is taken. Each of them first checks that the owner is not being
 * destroyed.
 */
#include "engine/VeskoCallbackThread.h"

#include "engine/CallControlPackets.h"
#include "engine/TraceLog.h"
#include "engine/Vesko.h"
#include "engine/VeskoThread.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {
constexpr int kTraceCapacity = 256;
}

TVeskoCallbackThread::TVeskoCallbackThread(TVeskoThread *vesko)
    : TTraced(vesko->DebugSwitch(), kTraceCapacity), m_Vesko(vesko) {}

TVeskoCallbackThread::~TVeskoCallbackThread() {
    // Execute uses m_Vesko and this class's methods, so it has to be over before they go.
    Terminate();
    WaitFor();
}

void TVeskoCallbackThread::TerminatedSet() {
    // The loop in Execute may be blocked waiting for a message, and the quit message wakes and
    // ends it. An ID of 0 means there is no thread to post to.
    if (ThreadID() != 0)
        PostThreadMessage(ThreadID(), WM_QUIT, 0, 0);
}

void TVeskoCallbackThread::Execute() {
    TThreadMessage msg;
    while (GetThreadMessage(msg)) {
        // Inside the loop, so that an exception caught here costs one message and not the thread.
        try {
            Handle(msg);
        } catch (const std::exception &e) {
            Trace("TVeskoCallbackThread::Execute(): Exception: %s", e.what());
        } catch (...) {
            Trace("TVeskoCallbackThread::Execute(): Exception: %s", "unknown");
        }
    }
}

void TVeskoCallbackThread::Handle(const TThreadMessage &msg) {
    if (msg.Msg == WM_VESKO_CMMSG) {
        // HandlePacket reads the first byte without a check of its own.
        if (!msg.Payload.empty())
            HandlePacket(msg.Payload);
        return;
    }
    HandleSessionNotice(msg.Msg, static_cast<int>(msg.WParam));
}

void TVeskoCallbackThread::HandleSessionNotice(UINT msg, int reason) {
    TVesko *owner = m_Vesko->Owner();
    TVeskoThread *vesko = m_Vesko;
    switch (msg) {
    case WM_VESKO_SESSION_OPEN:
        Synchronize([=] {
            // Tested inside the GUI call, not before it: destruction may begin while this notice
            // is still waiting for its turn.
            if (owner->Destroying())
                return;
            vesko->Trace(">>>SessionOpen()");
            owner->NotifySessionOpen(reason);
            vesko->Trace("<<<SessionOpen()");
        });
        break;
    case WM_VESKO_SESSION_CLOSED:
        Synchronize([=] {
            if (owner->Destroying())
                return;
            vesko->Trace(">>>SessionClosed()");
            owner->NotifySessionClosed(reason);
            vesko->Trace("<<<SessionClosed()");
        });
        break;
    case WM_VESKO_SESSION_ERROR:
        Synchronize([=] {
            if (owner->Destroying())
                return;
            vesko->Trace(">>>SessionError()");
            // An error packet in an open session leaves the session marked open. Cleared before
            // the handler runs, so that Connected already reads false there.
            vesko->MarkSessionNotOpen();
            owner->NotifySessionError(reason);
            vesko->Trace("<<<SessionError()");
        });
        break;
    case WM_VESKO_DISCONNECTED:
        Synchronize([=] {
            if (owner->Destroying())
                return;
            vesko->Trace(">>>Disconnected()");
            owner->NotifyDisconnected(reason);
            vesko->Trace("<<<Disconnected()");
        });
        break;
    default:
        break;
    }
}

void TVeskoCallbackThread::HandlePacket(const std::vector<std::uint8_t> &packet) {
    const int type = packet[0];
    // Other types are dropped without a trace; the session thread has already acknowledged them.
    if (type != CMVeskoPktSeqCopyProcessCM && type != CMVeskoPktSeqCopyCallCM && type != CMVeskoPktSeqCM &&
        type != CMVeskoPktSeqCopyConfCallCM)
        return;
    // Used for tracing only: the session thread posts just the packets that arrive in sequence.
    const int seq = packet.size() > 1 ? packet[1] : 0;
    // A value per message: the GUI thread reads it while this thread waits in Synchronize.
    CMMessage m;
    std::string field;
    // The length test must come first, as the unsigned subtraction after it would wrap for a
    // packet shorter than the header.
    if (packet.size() < kCMPacketHeaderLength ||
        !DecodeCMMessage(packet.data() + kCMPacketHeaderLength, packet.size() - kCMPacketHeaderLength, m,
                         &field)) {
        Trace("Short CMMsg dropped (type=%d seq=%d len=%zu, at %s)", type, seq, packet.size(),
              field.empty() ? "header" : field.c_str());
        return;
    }
    std::string id;
    std::string name;
    // The texts serve only the traces below, so they are not built while debugging is off.
    if (m_Vesko->Debug()) {
        id = m.callid.Text();
        name = CMMessageName(CMVeskoPktSeqCM, m.command, m.info1.value1);
    }
    TVesko *owner = m_Vesko->Owner();
    // The handlers get a reference to this local, valid only until Synchronize returns; one that
    // needs the message later has to copy it.
    const CMMessage *message = &m;
    switch (type) {
    case CMVeskoPktSeqCopyCallCM:
        Trace("--->CMVeskoPktSeqCopyCallCM(seq=%d):callid=%s,cmd=%s", seq, id.c_str(), name.c_str());
        Synchronize([=] {
            if (!owner->Destroying())
                owner->NotifyCopyCallCMMsg(*message);
        });
        return;
    case CMVeskoPktSeqCopyConfCallCM:
        Trace("--->CMVeskoPktSeqCopyConfCallCM(seq=%d):callid=%s,cmd=%s", seq, id.c_str(), name.c_str());
        Synchronize([=] {
            if (!owner->Destroying())
                owner->NotifyCopyConfCallCMMsg(*message);
        });
        return;
    case CMVeskoPktSeqCopyProcessCM:
        Trace("--->CMVeskoPktSeqCopyProcessCM(seq=%d):callid=%s,cmd=%s", seq, id.c_str(), name.c_str());
        Synchronize([=] {
            if (!owner->Destroying())
                owner->NotifyCopyProcessCMMsg(*message);
        });
        return;
    default:
        break;
    }
    // Only a message that is not secondary can mark the extension as logged out; both kinds are
    // passed on below.
    if (m.secondary != 0) {
        Trace("--->CMVeskoPktSeqCM(Secondary)(seq=%d):callid=%s,cmd=%s", seq, id.c_str(), name.c_str());
    } else {
        Trace("--->CMVeskoPktSeqCM(seq=%d):callid=%s,cmd=%s", seq, id.c_str(), name.c_str());
        if (m.command == CMShortCode && m.info1.value1 == kShortCodeExtnLogout) {
            // Set before the notification, so that the GUI handler of this short code already sees
            // the extension as logged out.
            m_Vesko->SetExtnLoggedOut(true);
            Trace("Extension got logged out.");
        }
    }
    // Short codes have a notification of their own, so NotifyCMMsg is not called for them.
    if (m.command == CMShortCode) {
        Synchronize([=] {
            if (!owner->Destroying())
                owner->NotifyShortCodeCmd(*message);
        });
    } else {
        Synchronize([=] {
            if (!owner->Destroying())
                owner->NotifyCMMsg(*message, MSG_CMMSG);
        });
    }
}
