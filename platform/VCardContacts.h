#pragma once
// The contacts store: a folder of vCard files ("*.vcf", not recursing) or one vCard file, read as
// vCard 2.1, 3.0 or 4.0. It stands in for the desktop's contacts folder; its path is key "Path" of
// section "Contacts" in "Data/Services.ini".
//
// Input is bounded: a file over MaxFileBytes ends the walk, an unfolded line over MaxLineChars is
// skipped, at most MaxFiles files and MaxCards cards are read, and every kept text is cut to
// MaxTextChars. A card without "END:VCARD" is no contact; a "KIND:group" card is skipped.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

struct TVCardContact {
    QString FullName;
    QString BusinessTelephoneNumber;
    QString HomeTelephoneNumber;
    QString OtherTelephoneNumber;
    QString MobileTelephoneNumber;
    QString BusinessFaxNumber;
    QString HomeFaxNumber;
    QString OtherFaxNumber;
    QString Email1Address;
};

struct TVCardLimits {
    std::int64_t MaxFileBytes = 16 * 1024 * 1024;
    int MaxLineChars = 1024 * 1024;
    int MaxFiles = 10000;
    int MaxCards = 100000;
    int MaxTextChars = 256;
};

class TVCardContacts {
public:
    explicit TVCardContacts(QString path, TVCardLimits limits = {});

    // The configured path from the services file, else `defaultPath`.
    static QString ConfiguredPath(const QString &servicesFile, const QString &defaultPath);

    const QString &Path() const { return m_Path; }
    // The folder or file is there.
    bool Exists() const;
    // Appends the contacts of every card; false when the store is missing or unreadable, or the walk
    // ended at a limit (what was read before stays).
    bool Read(std::vector<TVCardContact> &contacts) const;
    // The cards of one file's bytes; false when the card limit ended it. `cards` counts the cards
    // read so far, across files.
    static bool ParseCards(const QByteArray &bytes, std::vector<TVCardContact> &contacts,
                           const TVCardLimits &limits, int &cards);
    // The physical lines joined (folding and quoted-printable soft breaks); a line over `maxChars`
    // comes back empty. `scanned`, when given, counts the bytes looked at while joining.
    static QList<QByteArray> UnfoldedLines(const QByteArray &bytes, int maxChars, qint64 *scanned);

private:
    QString m_Path;
    TVCardLimits m_Limits;
};
