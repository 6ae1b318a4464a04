/*
 * Keeps four call lists on tabs, each a tree view with its own model, under one index that also
 * picks the tab caption and the file name. A call enters through AddCallToList, which refuses
 * duplicates and trims before it appends; a double click dials the selected row's number again.
 * Adding, clearing and loading refresh the counts on the tabs and the missed-calls status.
 * LoadHistory and SaveHistory move the lists between the models and one file per list in the
 * profile folder; old rows are dropped while reading, and one damaged file makes all four lists
 * start over.
 */
#include "console/calls/CallHistoryFrame.h"

#include "console/Localeutil.h"
#include "console/calls/CallFrameHost.h"
#include "console/calls/CallListView.h"
#include "console/calls/ComponentStream.h"
#include "console/widgets/Listviewutil.h"
#include "engine/Call.h"
#include "engine/Lang.h"
#include "engine/TelephonyEngine.h"
#include "platform/Component.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSaveFile>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdlib>
#include <iterator>

namespace {

// Rows a list keeps: In, Out and Missed drop their oldest row only once they hold more than this,
// All once it holds this many, so the first three end at 101 rows and All at 100.
constexpr int ListLimit = 100;
// A file written with the call ids has this seventh column after "Date & Time".
constexpr int StoredColumns = 7;
constexpr int IdColumnWidth = 1;

// Index order is that of TList; the names are also the translation keys of the tab captions.
const char *const ListNames[] = {"In", "Out", "Missed", "All"};
const char *const ColumnCaptions[] = {"Number", "From", "To", "Tag", "Date & Time"};

// Used both for writing and for reading back, so a stored date meets the format it was written in
// as long as the system's short formats stay the same.
QString DateTimeFormat() {
    const QLocale locale = QLocale::system();
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.timeFormat(QLocale::ShortFormat);
}

QString FirstNonEmpty(std::initializer_list<QString> texts) {
    for (const QString &text : texts)
        if (!text.isEmpty())
            return text;
    return {};
}

} // namespace

TCallHistory::TCallHistory(TComponent *owner, QWidget *parentPanel, TCallFrameHost &host,
                           TCallHistoryFrameHost &history)
    : QWidget(parentPanel), m_Host(host), m_History(history) {
    auto *self = new TComponent(owner, QStringLiteral("CallHistory"), this);
    CallHistLang = new TLanguage(self, QStringLiteral("CallHistLang"));
    // AddCallToList stores 0, 1 and 2 as indexes into this list, so the order counts: green for
    // incoming, blue for outgoing, red for missed.
    CallHistImgLst = {CallRowImage(Qt::darkGreen), CallRowImage(Qt::blue), CallRowImage(Qt::red)};

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CallHistoryPgCtrl = new QTabWidget(this);
    new TComponent(self, QStringLiteral("CallHistoryPgCtrl"), CallHistoryPgCtrl);
    layout->addWidget(CallHistoryPgCtrl);

    CallHistPopupMenu = new QMenu(this);
    new TComponent(self, QStringLiteral("CallHistPopupMenu"), CallHistPopupMenu);
    ClearMenuItem = CallHistPopupMenu->addAction(QStringLiteral("&Clear"));
    ClearMenuItem->setObjectName(QStringLiteral("ClearMenuItem"));
    ClearAllMenuItem = CallHistPopupMenu->addAction(QStringLiteral("Clear &All Tabs"));
    ClearAllMenuItem->setObjectName(QStringLiteral("ClearAllMenuItem"));
    connect(ClearMenuItem, &QAction::triggered, this, [this] { ClearMenuItemClick(); });
    connect(ClearAllMenuItem, &QAction::triggered, this, [this] { ClearAllMenuItemClick(); });

    const char *const tabNames[] = {"InTabSh", "OutTabSh", "MissedTabSh", "AllTabSh"};
    const char *const viewNames[] = {"InLstView", "OutLstView", "MissedLstView", "AllLstView"};
    // One handler per list, in the order of tabNames and viewNames, since the loop picks all three
    // by the same index.
    void (TCallHistory::*const doubleClicks[])() = {
        &TCallHistory::InLstViewDblClick, &TCallHistory::OutListViewDblClick,
        &TCallHistory::MissedListOnDblClick, &TCallHistory::AllListOnDblClick};
    // One width for each model column: the image column, then Number to Date & Time.
    const int widths[] = {24, 90, 120, 120, 100, 120};
    for (int list = 0; list < ListCount; ++list) {
        auto *page = new QWidget(CallHistoryPgCtrl);
        new TComponent(self, QString::fromLatin1(tabNames[list]), page);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto *view = new QTreeView(page);
        new TComponent(self, QString::fromLatin1(viewNames[list]), view);
        auto *model = new TCallHistoryListModel(&CallHistImgLst, view);
        view->setModel(model);
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setItemsExpandable(false);
        view->setAllColumnsShowFocus(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->header()->setStretchLastSection(false);
        view->header()->setSectionsMovable(false);
        for (int c = 0; c < TCallHistoryListModel::ColumnCount; ++c)
            view->setColumnWidth(c, widths[c]);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
            CallHistPopupMenu->popup(view->viewport()->mapToGlobal(pos));
        });
        // Taken out of the local table so that the lambda can hold it by value after the
        // constructor has returned.
        const auto doubleClick = doubleClicks[list];
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this, doubleClick] { (this->*doubleClick)(); });
        pageLayout->addWidget(view);
        CallHistoryPgCtrl->addTab(page, QString::fromLatin1(ListNames[list]));
        m_Views[static_cast<std::size_t>(list)] = view;
        m_Models[static_cast<std::size_t>(list)] = model;
    }
    InTabSh = CallHistoryPgCtrl->widget(InList);
    OutTabSh = CallHistoryPgCtrl->widget(OutList);
    MissedTabSh = CallHistoryPgCtrl->widget(MissedList);
    AllTabSh = CallHistoryPgCtrl->widget(AllList);
    InLstView = m_Views[InList];
    OutLstView = m_Views[OutList];
    MissedLstView = m_Views[MissedList];
    AllLstView = m_Views[AllList];
    CallHistoryPgCtrl->setCurrentIndex(InList);

    // The frame fills the panel it sits on, over whatever else the panel shows.
    if (parentPanel) {
        // The frame follows the panel through its resize events instead of joining a layout there.
        parentPanel->installEventFilter(this);
        setGeometry(parentPanel->rect());
    }

    // Needs the views and models filled in, and reaches ShowStatusMessage of the history host, so
    // that host must be ready for calls while this constructor runs.
    UpdateLanguage();
}

TCallHistory::~TCallHistory() = default;

bool TCallHistory::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is passed on, so the panel still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

QString TCallHistory::FileName(TList list) {
    static const char *const names[] = {"InList", "OutList", "MissedList", "AllList"};
    return QString::fromLatin1(names[list]);
}

// Maps a view to the model at the same index; null for a null or foreign view, which the callers
// take as nothing to do.
TCallHistoryListModel *TCallHistory::ModelOf(const QTreeView *listView) const {
    for (std::size_t i = 0; i < m_Views.size(); ++i)
        if (listView && m_Views[i] == listView)
            return m_Models[i];
    return nullptr;
}

// Takes effect in ReadCallHistory only, so it has to be set before LoadHistory; rows already
// listed are not examined again. 0 keeps rows of any age.
void TCallHistory::SetRetentionDays(int days) {
    m_RetentionDays = days;
}

void TCallHistory::UpdateLanguage() {
    CallHistLang->SetLanguageFile(g_LanguageFile);
    CallHistLang->Translate();
    // The English captions go in as keys each time, so a second change of language starts from
    // them and not from the previous translation. The image column has no caption and is skipped.
    for (QTreeView *view : m_Views)
        for (int c = 0; c < static_cast<int>(std::size(ColumnCaptions)); ++c)
            TranslateListViewColumn(view, TCallHistoryListModel::NumberColumn + c,
                                    QString::fromLatin1(ColumnCaptions[c]));
    RefreshTabCaptions();
}

void TCallHistory::RefreshTabCaptions() {
    // Three rows in the first list give "In(3)" in English. The captions do not follow the models
    // by themselves, so a change of rows shows on the tabs once this is called.
    for (int list = 0; list < ListCount; ++list)
        CallHistoryPgCtrl->setTabText(list, TranslateMessage(QString::fromLatin1(ListNames[list])) +
                                                QLatin1Char('(') + QString::number(m_Models[list]->Count()) +
                                                QLatin1Char(')'));
    ShowMissedCallCount();
}

void TCallHistory::ShowMissedCallCount() {
    m_History.ShowStatusMessage(TranslateMessage(QStringLiteral("Missed Calls")) + QLatin1Char('(') +
                                QString::number(m_Models[MissedList]->Count()) + QLatin1Char(')'));
}

bool TCallHistory::IsCallListed(QTreeView *listView, TCall *call) const {
    const TCallHistoryListModel *model = ModelOf(listView);
    return model && call && model->Find(call->Id()) >= 0;
}

// Looks at all four lists whichever one is about to grow, and drops at most one row from each. In
// at 101 falls to 100 and the append makes it 101 again; All at 100 falls to 99 and ends at 100.
void TCallHistory::TrimLists() {
    for (TList list : {InList, OutList, MissedList})
        if (m_Models[list]->Count() > ListLimit)
            m_Models[list]->Remove(0);
    if (m_Models[AllList]->Count() >= ListLimit)
        m_Models[AllList]->Remove(0);
}

void TCallHistory::AddCallToList(QTreeView *listView, TCall *call) {
    TCallHistoryListModel *model = ModelOf(listView);
    // Find gives a negative row for an unknown id; a call already in this list is left as it
    // stands.
    if (!model || !call || model->Find(call->Id()) >= 0)
        return;
    if (call->DialledNumber().isEmpty() && call->CalledNumber().isEmpty() && call->CallingNumber().isEmpty())
        return;
    // Comes after the refusals above, so that a call that is not added costs no list its oldest
    // row.
    TrimLists();
    THistoryRow row;
    const bool incoming = call->Direction() == INCOMING_CALL;
    const bool outgoing = call->Direction() == OUTGOING_CALL;
    // Red (2) marks an incoming call that was not connected and does not have XferedCall set. With
    // a direction that is neither, the image keeps THistoryRow's default.
    if (incoming)
        row.Image = !call->WasConnected() && !call->XferedCall() ? 2 : 0;
    else if (outgoing)
        row.Image = 1;
    // An outgoing call prefers the called number and falls back to what was dialled. This is the
    // number that Redial calls.
    if (outgoing)
        row.Number = call->CalledNumber().isEmpty() ? call->DialledNumber() : call->CalledNumber();
    else
        row.Number = call->CallingNumber();
    // Display name first, then the user, then the bare number; the cell stays empty when all three
    // are.
    row.From = FirstNonEmpty({m_Host.LookupDisplayName(call->CallingUser(), call->CallingNumber()),
                              call->CallingUser(), call->CallingNumber()});
    row.To = FirstNonEmpty({m_Host.LookupDisplayName(call->CalledUser(), call->CalledNumber()),
                            call->CalledUser(), call->CalledNumber()});
    row.Tag = call->Tag();
    row.DateTime = FormatDateTime(QDateTime::currentDateTime());
    row.CallId = call->Id();
    model->Append(std::move(row));
    RefreshTabCaptions();
}

void TCallHistory::UpdateCallTag(TCall *call) {
    if (!call)
        return;
    std::vector<TList> lists;
    if (call->Direction() == INCOMING_CALL)
        lists.push_back(InList);
    else if (call->Direction() == OUTGOING_CALL)
        lists.push_back(OutList);
    // All is searched whatever the direction; a list without the call is passed over.
    lists.push_back(AllList);
    for (TList list : lists) {
        const int row = m_Models[list]->Find(call->Id());
        if (row >= 0)
            m_Models[list]->SetTag(row, call->Tag());
    }
}

void TCallHistory::RemoveHistoryItem(const QString &callId, QTreeView *listView) {
    if (TCallHistoryListModel *model = ModelOf(listView))
        model->Remove(model->Find(callId));
}

// ---- Redial and clearing ----

void TCallHistory::Redial(QTreeView *listView) {
    const TCallHistoryListModel *model = ModelOf(listView);
    const QModelIndexList selected = listView->selectionModel()->selectedRows();
    // Null when the view is unknown or nothing is selected, which the next test turns into no
    // call.
    const THistoryRow *row = model && !selected.isEmpty() ? model->Row(selected.first().row()) : nullptr;
    if (!row || row->Number.isEmpty())
        return;
    if (TTelephonyEngine *engine = m_Host.GetTelephonyEngine())
        engine->MakeCall(row->Number);
}

void TCallHistory::InLstViewDblClick() {
    Redial(InLstView);
}

void TCallHistory::OutListViewDblClick() {
    Redial(OutLstView);
}

void TCallHistory::MissedListOnDblClick() {
    Redial(MissedLstView);
}

void TCallHistory::AllListOnDblClick() {
    Redial(AllLstView);
}

void TCallHistory::ClearMenuItemClick() {
    const int active = CallHistoryPgCtrl->currentIndex();
    if (active >= 0 && active < ListCount)
        m_Models[active]->Clear();
    RefreshTabCaptions();
}

void TCallHistory::ClearAllMenuItemClick() {
    for (TCallHistoryListModel *model : m_Models)
        model->Clear();
    RefreshTabCaptions();
}

// ---- Dates ----

QString TCallHistory::FormatDateTime(const QDateTime &when) {
    return QLocale::system().toString(when, DateTimeFormat());
}

QDateTime TCallHistory::ReadDateTime(const QString &text) {
    const QString format = DateTimeFormat();
    QDateTime when = QLocale::system().toDateTime(text, format);
    // A two-digit year reads as 19xx: take the century nearest to now, as the date was written.
    if (when.isValid() && format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"))) {
        // With now at 2030, the digits 29 read as 1929, which is not after 1980 and becomes 2029;
        // 85 reads as 1985 and stays.
        const int now = QDate::currentDate().year();
        while (when.date().year() <= now - 50)
            when = when.addYears(100);
    }
    return when;
}

qint64 TCallHistory::WholeDaysBetween(const QDateTime &from, const QDateTime &to) {
    // On the clock's own dates and times, so that a change of daylight-saving time in between
    // neither adds nor takes an hour.
    const QDateTime a(from.date(), from.time(), Qt::UTC);
    const QDateTime b(to.date(), to.time(), Qt::UTC);
    // Integer division keeps whole days only: 47 hours give 1, 48 give 2. The sign is dropped, so
    // a date in the future counts by its distance too.
    return std::abs(a.secsTo(b)) / (24 * 60 * 60);
}

// ---- Files ----

void TCallHistory::SaveHistory() {
    const QString folder = m_History.GetProfileDirPath();
    // Without a profile folder the lists would land in whatever the working folder is.
    if (folder.isEmpty()) {
        m_Host.Trace("TCallHistory::SaveHistory: no profile folder");
        return;
    }
    for (int list = 0; list < ListCount; ++list)
        SaveCallHistory(static_cast<TList>(list), folder);
}

void TCallHistory::SaveCallHistory(TList list, const QString &folder) {
    const QString path = QDir(folder).filePath(FileName(list));
    m_Host.Trace("*** Saving history at %s", qUtf8Printable(path));
    const QTreeView *view = m_Views[list];
    const TCallHistoryListModel *model = m_Models[list];
    TStreamListView stream;
    stream.ClassName = QStringLiteral("TListView");
    stream.Name = view->objectName();
    for (int c = 0; c < TCallHistoryListModel::ColumnCount; ++c)
        stream.Columns.push_back(
            {model->headerData(c, Qt::Horizontal).toString(), view->header()->sectionSize(c)});
    // The id column has no caption and is one pixel wide; it brings the file to seven columns, by
    // which ReadCallHistory knows that ids were stored.
    stream.Columns.push_back({QString(), IdColumnWidth});
    for (const THistoryRow &row : model->Rows()) {
        TStreamListItem item;
        item.ImageIndex = row.Image;
        // The first column is the item itself with its image, so these six cells fill columns two
        // to seven; ReadCallHistory picks them by the same positions, 0 to 5.
        item.SubItems = {row.Number, row.From, row.To, row.Tag, row.DateTime, row.CallId};
        item.SubItemImages.assign(static_cast<std::size_t>(item.SubItems.size()), -1);
        stream.Items.push_back(std::move(item));
    }
    // A new file renamed over the old one: a failed write leaves the stored lists as they were.
    QSaveFile file(path);
    // The tests short-circuit, so a failed open writes nothing and a failed write is not
    // committed; each case ends in the one trace line.
    if (!file.open(QIODevice::WriteOnly) || file.write(TComponentStream::WriteListView(stream)) < 0 ||
        !file.commit())
        m_Host.Trace("Exception in  SaveCallHistory %s", qUtf8Printable(file.errorString()));
}

void TCallHistory::LoadHistory() {
    const QString folder = m_History.GetProfileDirPath();
    if (folder.isEmpty()) {
        m_Host.Trace("TCallHistory::LoadHistory: no profile folder");
        return;
    }
    for (int list = 0; list < ListCount; ++list) {
        QString error;
        // Each list is read on its own: a missing or unreadable file leaves that list's rows as
        // they are and the loop goes on.
        switch (ReadCallHistory(static_cast<TList>(list), folder, error)) {
        case TReadOutcome::Damaged:
            m_Host.Trace("Exception in ReadCallHistory:EReadError");
            m_Host.Trace("ReadCallHistory: %s: %s", qUtf8Printable(FileName(static_cast<TList>(list))),
                         qUtf8Printable(error));
            // Resets all four lists, including those read in earlier rounds. The loop must end
            // here, as going on would only read back the files that the reset has just written.
            TakeBackDamagedFiles(folder);
            return;
        case TReadOutcome::Failed:
            m_Host.Trace("Exception in ReadCallHistory:%s", qUtf8Printable(error));
            break;
        case TReadOutcome::Missing:
        case TReadOutcome::Read:
            break;
        }
    }
}

TCallHistory::TReadOutcome TCallHistory::ReadCallHistory(TList list, const QString &folder, QString &error) {
    const QString path = QDir(folder).filePath(FileName(list));
    if (!QFileInfo::exists(path))
        return TReadOutcome::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return TReadOutcome::Failed;
    }
    // One byte more than a list view may have tells a file that is too large.
    const QByteArray bytes = file.read(TComponentStream::MaximumSize + 1);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return TReadOutcome::Failed;
    }
    file.close();
    // The whole file is read before any row is applied.
    TStreamListView stream;
    if (!TComponentStream::ReadListView(bytes, stream, error))
        return TReadOutcome::Damaged;

    // Files without the id column are still accepted; their rows get no id and are exempt from the
    // retention check.
    const bool withIds = stream.Columns.size() == StoredColumns;
    const QDateTime now = QDateTime::currentDateTime();
    std::deque<THistoryRow> rows;
    for (const TStreamListItem &item : stream.Items) {
        const QStringList &cells = item.SubItems;
        THistoryRow row;
        row.Image = item.ImageIndex;
        // value() gives an empty string for a missing cell, so a short row is accepted.
        row.Number = cells.value(0);
        row.From = cells.value(1);
        row.To = cells.value(2);
        row.Tag = cells.value(3);
        row.DateTime = cells.value(4);
        if (withIds) {
            row.CallId = cells.value(5);
            // A date that does not read back (another date format since) keeps its row.
            if (m_RetentionDays != 0) {
                const QDateTime when = ReadDateTime(row.DateTime);
                // With 30 days set, a row 29 whole days old stays and one of 30 is dropped.
                if (when.isValid() && WholeDaysBetween(when, now) >= m_RetentionDays)
                    continue;
            }
        }
        rows.push_back(std::move(row));
    }
    m_Models[list]->SetRows(std::move(rows));
    RefreshTabCaptions();
    return TReadOutcome::Read;
}

// Moves every history file aside, not only the damaged one, then starts with empty lists. An
// absent file is passed over, and one that cannot be moved is traced without stopping the rest.
void TCallHistory::TakeBackDamagedFiles(const QString &folder) {
    for (int list = 0; list < ListCount; ++list) {
        const QString path = QDir(folder).filePath(FileName(static_cast<TList>(list)));
        if (!QFileInfo::exists(path))
            continue;
        // InList becomes InList.bak. QFile::rename does not replace an existing file, so an older
        // copy has to be removed first.
        const QString backup = path + QStringLiteral(".bak");
        // The newest copy is the one to keep.
        if (QFileInfo::exists(backup))
            QFile::remove(backup);
        if (!QFile::rename(path, backup))
            m_Host.Trace("ReadCallHistory: %s could not be moved aside", qUtf8Printable(path));
    }
    m_Host.Trace("Found corrupted history files. Taking back and clearing history files");
    // Clearing comes before SaveHistory, which writes whatever the models hold, so the new files
    // are empty lists.
    for (TCallHistoryListModel *model : m_Models)
        model->Clear();
    RefreshTabCaptions();
    SaveHistory();
}
