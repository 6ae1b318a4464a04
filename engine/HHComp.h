#pragma once
// The help component: opens the current language's help file, or a topic of it, through the
// platform's help viewer.
#include "platform/Component.h"

#include <cstdint>
#include <string>

class QWidget;
class THelpViewer;

class THHComp : public TComponent {
    Q_OBJECT
public:
    // Takes the platform's current help viewer; without one every command does nothing.
    explicit THHComp(TComponent *owner, const QString &name = QString());
    // Closes the help windows when the last command opened a topic.
    ~THHComp() override;

    // 8-bit (UTF-8) path of the help file; empty after construction.
    std::string HelpFile() const { return m_HelpFile; }
    void SetHelpFile(const std::string &helpFile) { m_HelpFile = helpFile; }

    // The viewer's result; 0 without a viewer, or when it cannot open the file.
    std::intptr_t HHelp(QWidget *window, const std::string &file, unsigned command, std::uintptr_t data);
    // Command 15: the topic with that context number.
    std::intptr_t HelpContext(int context);
    // Command 1: the table of contents.
    std::intptr_t ShowContents();
    // Command 2: the index.
    std::intptr_t ShowIndex();
    // The last command used; 0 before any.
    unsigned getHelpIndex() const { return m_LastCommand; }

private:
    THelpViewer *m_Viewer;
    std::string m_HelpFile;
    unsigned m_LastCommand = 0;
};
