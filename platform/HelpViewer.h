#pragma once
// The help backend: the desktop's viewer opens the help file that a help component names. Tests put a
// recorder of their own in its place.
#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

class THelpViewer {
public:
    // The help engine's command numbers.
    static constexpr unsigned DisplayContents = 1;
    static constexpr unsigned DisplayIndex = 2;
    static constexpr unsigned HelpContext = 15;
    static constexpr unsigned CloseAll = 18;

    THelpViewer() = default;
    virtual ~THelpViewer() = default;
    THelpViewer(const THelpViewer &) = delete;
    THelpViewer &operator=(const THelpViewer &) = delete;

    // Non-zero when the command was carried out, 0 when it could not be. The desktop's viewer opens
    // the file for contents, index and topic alike (it has no way to jump to a context number), and
    // has no windows of ours to close.
    virtual std::intptr_t Run(QWidget *window, const QString &file, unsigned command, std::uintptr_t data);

    // The viewer a help component takes when it is made: the desktop's unless replaced; null when the
    // program has none. A component keeps the viewer it took, so a replacement must outlive it.
    static THelpViewer *Current();
    // Not owned. Null leaves the program without a help viewer; Desktop() restores the default.
    static void SetCurrent(THelpViewer *viewer);
    static THelpViewer *Desktop();

    // The canonical path of the file when it is an existing file inside the program's language
    // folders ("Langs" in the program folder); empty for anything else.
    static QString AllowedHelpFile(const QString &file);

    // Told when the desktop's viewer is asked for contents, index or a topic of a help file that does
    // not exist (the file as named, perhaps empty), so that the program can say so; unset, a missing
    // file is silent.
    using TMissingFileNotice = std::function<void(QWidget *window, const QString &file)>;
    static void SetMissingFileNotice(TMissingFileNotice notice);
};
