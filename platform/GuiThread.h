#pragma once
// The GUI thread and the hand-over of work into it. The GUI thread is the thread that created the
// QCoreApplication (or, before one exists, the thread that first asks).
#include <functional>

bool IsGuiThread();
// Queues fn for the GUI thread's event loop and returns at once (also when called in the GUI thread).
// Posted functions and posted window messages run in the order they were posted. An exception thrown
// by fn is caught and logged. Without a QCoreApplication, fn waits for the next CheckSynchronize.
void PostToGuiThread(std::function<void()> fn);
// Runs fn in the GUI thread and waits for it; runs it at once when called there. An exception
// thrown by fn is rethrown in the caller.
void RunInGuiThread(const std::function<void()> &fn);
// Runs the waiting RunInGuiThread calls; called by the event loop and by TThread::WaitFor in the GUI
// thread, so that a worker synchronising while the GUI thread waits for it cannot deadlock.
// Returns true when at least one ran. Does nothing outside the GUI thread.
bool CheckSynchronize();

// The auto-reset event that every new RunInGuiThread call signals. A GUI-thread wait that must keep
// serving synchronise calls (TThread::WaitFor) waits on it too and calls CheckSynchronize when it fires.
class TEventObject;
TEventObject &SynchronizeSignal();
