#pragma once
// A skin: a Qt style sheet, stored zlib-compressed (in skin files and in the forms' own looks). A
// skin that does not inflate, or inflates past MaxStyleSheetSize, is refused and leaves the skin
// empty, which is the default look.
#include <QByteArray>
#include <QString>

class TSkinData {
public:
    static constexpr qsizetype MaxStyleSheetSize = 1 << 20;
    static constexpr qsizetype MaxCompressedSize = 4 << 20;

    // False, with the skin emptied, for data that is not a whole zlib stream of a style sheet within
    // the size limits.
    bool LoadFromCompressed(const QByteArray &compressed);
    bool LoadFromFile(const QString &fileName);
    void Clear();

    bool Empty() const { return m_StyleSheet.isEmpty(); }
    QString StyleSheet() const { return m_StyleSheet; }
    // The file the skin came from; empty for a skin from memory.
    QString FileName() const { return m_FileName; }

    // The stored form of a style sheet, for making skins.
    static QByteArray Compress(const QString &styleSheet);

private:
    QString m_StyleSheet;
    QString m_FileName;
};
