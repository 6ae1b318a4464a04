/*
 * Keeps a list of conversations beside the text of the selected one, and moves messages between
 * them and the adaptor. A row's index in the list is also its index in m_Conversations, so both
 * must grow and shrink together; m_Removing mutes the selection handler while they differ. Posted
 * window messages reach WndProc, which drains the queue into the matching conversations or opens
 * new ones. Typed text goes to the adaptor and into the current conversation's record. The text
 * box is rebuilt from that record, never edited in place, and the selection decides which record
 * is current.
 */
#include "console/collab/Chat.h"

#include "console/Localeutil.h"
#include "console/collab/MessagingAdapterBase.h"
#include "console/people/UserList.h"
#include "console/settings/Templatesettings.h"
#include "console/widgets/MessageBox.h"
#include "engine/WindowMessages.h"
#include "platform/Sync.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <mutex>

namespace {

const QString Caption = QStringLiteral("Instant Messaging");
// The close-button column's hot strip, in list coordinates; both ends excluded.
constexpr int CloseLeft = 180;
constexpr int CloseRight = 190;
// Used for the pixmaps and for the list's icon size alike, so that the two agree.
constexpr int ImageSize = 16;

// One small image of the list, drawn by the program.
template <typename Paint> QIcon Drawn(Paint paint) {
    // A new pixmap has undefined content, hence the transparent fill. Painting must have ended
    // before the icon takes the pixmap.
    QPixmap pixmap(ImageSize, ImageSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return QIcon(pixmap);
}

// With the ring the colour fills a disc and the cross on it is white; without it the cross itself
// takes the colour.
QIcon Cross(const QColor &colour, bool ring) {
    return Drawn([&](QPainter &p) {
        if (ring) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        }
        p.setPen(QPen(ring ? QColor(Qt::white) : colour, 2));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    });
}

QIcon Envelope() {
    return Drawn([](QPainter &p) {
        p.setPen(QPen(QColor(0x806010), 1));
        p.setBrush(QColor(0xf0d040));
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
        p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
    });
}

// A presence dot; hollow for offline, struck through while messaging is not logged in.
QIcon Dot(const QColor &colour, bool filled, bool struck = false) {
    return Drawn([&](QPainter &p) {
        p.setPen(QPen(colour.darker(150), 1.5));
        p.setBrush(filled ? colour : QColor(Qt::transparent));
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        if (struck)
            p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
    });
}

// Ctrl together with Alt or Shift does not count. Other modifiers, such as the keypad's, are
// ignored.
bool IsControlKey(const QKeyEvent *key, int which) {
    return key->key() == which && (key->modifiers() & Qt::ControlModifier) &&
           !(key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier));
}

} // namespace

TChatForm::TChatForm(QWidget *owner, const std::int32_t *messagingState, const QString &ownUserName,
                     IMessagingAdapter *adaptor, const TSkinData *skinData, TUserList &userList)
    // No parent: the window has a task-bar entry of its own.
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_MessagingState(messagingState), m_OwnUserName(ownUserName), m_Adaptor(adaptor), m_UserList(userList) {
    Q_UNUSED(owner);
    setObjectName(QStringLiteral("ChatForm"));
    if (m_Adaptor) {
        // The former target must be read before it is replaced: closeEvent restores it and WndProc
        // forwards to it.
        m_PreviousWindow = m_Adaptor->GetWindowHandle();
        m_Adaptor->SetWindowHandle(Handle());
    }

    ImageList[ChatImage::Close] = Cross(QColor(0x808080), false);
    ImageList[ChatImage::NewMessage] = Envelope();
    ImageList[ChatImage::NotLoggedIn] = Dot(QColor(0xb0b0b0), false, true);
    ImageList[ChatImage::CloseHot] = Cross(QColor(0xd03030), true);
    ImageList[ChatImage::Available] = Dot(QColor(0x30a030), true);
    ImageList[ChatImage::Away] = Dot(QColor(0xe0c020), true);
    ImageList[ChatImage::Busy] = Dot(QColor(0xd03030), true);
    ImageList[ChatImage::Offline] = Dot(QColor(0x909090), false);

    ConverstationListView = new QTreeWidget(this);
    ConverstationListView->setObjectName(QStringLiteral("ConverstationListView"));
    ConverstationListView->setColumnCount(3);
    ConverstationListView->setHeaderHidden(true);
    ConverstationListView->setRootIsDecorated(false);
    ConverstationListView->setIndentation(0);
    ConverstationListView->setUniformRowHeights(true);
    ConverstationListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ConverstationListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ConverstationListView->setIconSize(QSize(ImageSize, ImageSize));
    ConverstationListView->header()->setStretchLastSection(false);
    // The style's own minimum could otherwise make the narrow columns wider than set, and the
    // close strip is tested at fixed x positions.
    ConverstationListView->header()->setMinimumSectionSize(1);
    const int widths[] = {20, 157, 18};
    for (int column = 0; column < 3; ++column)
        ConverstationListView->setColumnWidth(column, widths[column]);
    // The columns take 195 pixels; the frame and the scroll bar are added so that the bar does not
    // cover the close column when it appears.
    ConverstationListView->setFixedWidth(20 + 157 + 18 + 2 * ConverstationListView->frameWidth() +
                                         ConverstationListView->verticalScrollBar()->sizeHint().width());
    // Without tracking, moves arrive only while a button is held, and the hot cross would not
    // follow the pointer.
    ConverstationListView->viewport()->setMouseTracking(true);

    reConversationText = new QPlainTextEdit(this);
    reConversationText->setObjectName(QStringLiteral("reConversationText"));
    reConversationText->setReadOnly(true);
    reConversationText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    reChatText = new QPlainTextEdit(this);
    reChatText->setObjectName(QStringLiteral("reChatText"));
    reChatText->setPlaceholderText(TranslateMessage(QStringLiteral("Enter message here...")));
    reChatText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reChatText->setTabChangesFocus(true);
    reChatText->setFixedHeight(72);

    auto *texts = new QVBoxLayout;
    texts->addWidget(reConversationText, 1);
    texts->addWidget(reChatText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(ConverstationListView);
    layout->addLayout(texts, 1);

    // A scrolling widget gets its mouse events at the viewport and its keys at the widget itself,
    // so the list is watched at both.
    for (QObject *watched : {static_cast<QObject *>(ConverstationListView),
                             static_cast<QObject *>(ConverstationListView->viewport()),
                             static_cast<QObject *>(reChatText), static_cast<QObject *>(reConversationText)})
        watched->installEventFilter(this);
    connect(ConverstationListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { ConversationSelected(); });

    // The custom skin needs both the setting and the caller's data. If either is lacking, the
    // general appearance is applied with the form's own SkinData.
    if (const TTemplateSettings *settings = gp_TemplateSettings) {
        if (settings->IsCustomSkinUsable() && skinData)
            settings->ApplySkin(this, &SkinForm, skinData);
        else
            settings->ApplyAppearance(this, &SkinForm, &SkinData);
    }

    // The name falls back to the user name when the user is not listed or has no display name. It
    // is settled here once and copied into each conversation as OwnName.
    const TUserListEntry *own = m_UserList.FindByName(m_OwnUserName);
    m_OwnDisplayName = own ? own->GetDisplayName() : QString();
    if (m_OwnDisplayName.isEmpty())
        m_OwnDisplayName = m_OwnUserName;
    setWindowTitle(TranslateMessage(Caption) + QStringLiteral(" / ") + m_OwnDisplayName);

    // The size is fixed before the move, because centring uses the window's own rectangle.
    setFixedSize(620, 400);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TChatForm::~TChatForm() {
    ReleaseHandle();
    if (m_Adaptor && m_Adaptor->GetWindowHandle() == Handle())
        m_Adaptor->SetWindowHandle(m_PreviousWindow);
}

// A peer who was not in the user list when the conversation opened has an empty user name, which
// is not filled in later. Such a conversation gets null here for as long as it lives.
TUserListEntry *TChatForm::PeerEntry(const IMConversation &conversation) const {
    return conversation.PeerUserName.isEmpty() ? nullptr : m_UserList.FindByName(conversation.PeerUserName);
}

// Without a state pointer -1 is passed, which differs from the logged-in value 0.
int TChatForm::GetPresenceIcon(const TUserListEntry *entry) const {
    const std::int32_t state = m_MessagingState ? *m_MessagingState : -1;
    if (!entry)
        return ChatPresenceIcon(state, nullptr);
    const TUserPresence presence = entry->Presence();
    return ChatPresenceIcon(state, &presence);
}

// Goes by the selection, not the current item, since clearing the selection leaves a current item
// behind.
int TChatForm::SelectedRow() const {
    const QList<QTreeWidgetItem *> selected = ConverstationListView->selectedItems();
    return selected.isEmpty() ? -1 : ConverstationListView->indexOfTopLevelItem(selected.first());
}

// The index is stored beside the icon because an icon cannot be compared by its picture;
// ShowCloseHot reads it back. An index outside the list, such as -1, is stored too and shows no
// image. A row that does not exist is ignored.
void TChatForm::SetImage(int row, int column, int index) {
    QTreeWidgetItem *item = ConverstationListView->topLevelItem(row);
    if (!item)
        return;
    item->setData(column, ImageIndexRole, index);
    item->setIcon(column, index >= 0 && index < ChatImage::Count ? ImageList[static_cast<std::size_t>(index)]
                                                                 : QIcon());
}

// With `activate` the caller wants this peer in front, so a conversation already open is reused.
// Without it a row is always added: ProcessIncomingMessages has by then searched by address in
// vain. The returned pointer belongs to m_Conversations and is valid until that conversation is
// closed.
IMConversation *TChatForm::OpenConversation(const QString &userId, bool activate) {
    // An empty identity names nobody, though users without one have it too.
    const TUserListEntry *entry = userId.isEmpty() ? nullptr : m_UserList.FindByIMUserId(userId);
    QString name;
    if (entry)
        name = entry->GetDisplayName();
    else if (userId == QLatin1String("0"))
        name = QStringLiteral("everyone");
    else if (userId == QLatin1String("1"))
        name = QStringLiteral("mybuddy");

    // The search goes by the displayed name, not by the identity. "0" and "1" have the fixed names
    // above unless a listed user has that identity.
    if (activate) {
        for (std::size_t row = 0; row < m_Conversations.size(); ++row) {
            if (m_Conversations[row]->PeerName.trimmed() != name)
                continue;
            SelectRow(static_cast<int>(row));
            show();
            reChatText->setFocus();
            return m_Conversations[row].get();
        }
    }

    auto conversation = std::make_unique<IMConversation>();
    conversation->PeerAddress = m_Adaptor ? m_Adaptor->GetJIDForUID(userId) : QString();
    const TUserListEntry *own = m_UserList.FindByName(m_OwnUserName);
    conversation->OwnUserId = own ? own->IMUserId() : QString();
    conversation->PeerUserId = userId;
    conversation->OwnName = m_OwnDisplayName;
    conversation->PeerName = name;
    conversation->PeerUserName = entry ? entry->UserName() : QString();
    // The plain pointer stays good when the vector grows, as only the owning pointers move. The
    // record is stored before its row is added and selected, because ConversationSelected looks it
    // up by row.
    IMConversation *added = conversation.get();
    m_Conversations.push_back(std::move(conversation));

    auto *item = new QTreeWidgetItem;
    item->setText(1, name);
    ConverstationListView->addTopLevelItem(item);
    const int row = ConverstationListView->indexOfTopLevelItem(item);
    // A conversation opened by a received message starts with the envelope, which goes when its
    // row is selected.
    SetImage(row, 0, activate ? -1 : ChatImage::NewMessage);
    SetImage(row, 1, GetPresenceIcon(entry));
    SetImage(row, 2, ChatImage::Close);
    if (activate)
        SelectRow(row);
    show();
    reChatText->setFocus();
    return added;
}

// A row that does not exist, -1 included, clears the selection. A change of selection runs
// ConversationSelected through the signal; choosing the row already selected gives no signal and
// leaves the text as it is.
void TChatForm::SelectRow(int row) {
    QTreeWidgetItem *item = ConverstationListView->topLevelItem(row);
    if (!item) {
        ConverstationListView->clearSelection();
        return;
    }
    ConverstationListView->setCurrentItem(item);
    item->setSelected(true);
}

// While a row is being removed, list and vector are out of step and the row could index the wrong
// conversation or none, so the call is dropped. CloseConversation calls again once they agree.
void TChatForm::ConversationSelected() {
    if (m_Removing)
        return;
    const int row = SelectedRow();
    if (row < 0) {
        m_CurrentConversation = nullptr;
        reConversationText->clear();
        return;
    }
    SetImage(row, 0, -1);
    m_CurrentConversation = m_Conversations[static_cast<std::size_t>(row)].get();
    ShowConversationText();
}

void TChatForm::ShowConversationText() {
    if (!m_CurrentConversation) {
        reConversationText->clear();
        return;
    }
    // The whole text is built again at each change, so a selection made in the box is lost, and
    // the view moves to the newest line.
    QString text = ConversationText(*m_CurrentConversation);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    reConversationText->setPlainText(text);
    reConversationText->moveCursor(QTextCursor::End);
    reConversationText->ensureCursorVisible();
}

// Blank text is neither sent nor cleared from the box. The trimming serves this test alone: the
// text goes out with its outer blanks. Without an adaptor the message is still recorded and shown.
void TChatForm::SendChatText() {
    const QString text = reChatText->toPlainText();
    if (text.trimmed().isEmpty() || !m_CurrentConversation)
        return;
    if (m_Adaptor)
        m_Adaptor->SendInstantMessage(m_CurrentConversation->PeerUserId, text);
    auto message = std::make_unique<IMMessage>();
    message->Text = text;
    message->Direction = 0;
    message->Time = QDateTime::currentDateTime();
    m_CurrentConversation->Messages.push_back(std::move(message));
    ShowConversationText();
    reChatText->clear();
    reChatText->setFocus();
}

void TChatForm::ProcessIncomingMessages() {
    if (!m_Adaptor)
        return;
    TCriticalSection *lock = m_Adaptor->GetMessageLock();
    TMessageList *queue = m_Adaptor->GetMessageList();
    if (!lock || !queue)
        return;
    // The lock is held over the whole pass, up to and including the clearing. If it were released
    // between the loop and the clearing, a message queued in that gap would be erased unread.
    const std::lock_guard<TCriticalSection> guard(*lock);
    // Entries marked as sent by the operator are passed over here, as SendChatText has recorded
    // its own text, but the final clearing removes them as well.
    for (const std::unique_ptr<Message> &received : *queue) {
        if (!received || received->SentByOperator)
            continue;
        auto message = std::make_unique<IMMessage>();
        message->Text = received->Text;
        message->Direction = 1;
        // This is the time of taking the message from the queue, not of its sending.
        message->Time = QDateTime::currentDateTime();
        int row = -1;
        for (std::size_t i = 0; i < m_Conversations.size() && row < 0; ++i)
            if (QString::compare(m_Conversations[i]->PeerAddress, received->Sender, Qt::CaseInsensitive) == 0)
                row = static_cast<int>(i);
        if (row >= 0) {
            IMConversation *conversation = m_Conversations[static_cast<std::size_t>(row)].get();
            conversation->Messages.push_back(std::move(message));
            // The selection does not change here, so no signal would refresh the text; it is
            // rebuilt directly. Another row gets the envelope instead.
            if (row == SelectedRow())
                ShowConversationText();
            else
                SetImage(row, 0, ChatImage::NewMessage);
        } else {
            IMConversation *conversation = OpenConversation(m_Adaptor->GetUIDForJID(received->Sender), false);
            // The message is added before the selection, so that a conversation that is itself row
            // 0 shows it at once. With others open, row 0 is an older one, and the new row keeps
            // its envelope.
            conversation->Messages.push_back(std::move(message));
            SelectRow(0);
        }
    }
    // A widget is not its own ancestor, hence the separate comparison with the window. The
    // task-bar entry is flagged only when the focus is elsewhere.
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus)))
        QApplication::alert(this);
    queue->clear();
}

void TChatForm::RefreshPresenceIcons() {
    for (std::size_t row = 0; row < m_Conversations.size(); ++row)
        SetImage(static_cast<int>(row), 1, GetPresenceIcon(PeerEntry(*m_Conversations[row])));
}

void TChatForm::CloseConversation(int row, int selectAfter) {
    if (row < 0 || row >= static_cast<int>(m_Conversations.size()))
        return;
    // Must be read before the row is taken out, because the list may then select a neighbour by
    // itself.
    const bool wasSelected = row == SelectedRow();
    m_Removing = true;
    delete ConverstationListView->takeTopLevelItem(row);
    // The current pointer is dropped before the erase frees what it points to.
    if (m_Conversations[static_cast<std::size_t>(row)].get() == m_CurrentConversation)
        m_CurrentConversation = nullptr;
    m_Conversations.erase(m_Conversations.begin() + row);
    // Undoes whatever the list chose during the removal, so that `selectAfter` alone decides. It
    // counts the rows left: with row 1 of three closed, 1 means the former row 2.
    if (wasSelected) {
        ConverstationListView->clearSelection();
        ConverstationListView->setCurrentItem(nullptr);
    }
    m_Removing = false;
    if (wasSelected && selectAfter >= 0)
        SelectRow(selectAfter);
    // The signals of the removal were muted, so the current conversation and the text are brought
    // up to date here. If another row was selected, it stays current.
    ConversationSelected();
    // closeEvent then finds no conversation and closes without its question.
    if (m_Conversations.empty())
        close();
}

void TChatForm::CloseSelectedConversation() {
    const int row = SelectedRow();
    if (row >= 0)
        CloseConversation(row, RowSelectedAfterClose(row, static_cast<int>(m_Conversations.size())));
}

void TChatForm::ShowCloseHot(int hotRow) {
    // -1 matches no row and so turns every cross back to normal. The stored index is compared
    // first, so that a mouse move does not set icons that are already right.
    for (int row = 0; row < static_cast<int>(m_Conversations.size()); ++row) {
        const int image = row == hotRow ? ChatImage::CloseHot : ChatImage::Close;
        if (ConverstationListView->topLevelItem(row)->data(2, ImageIndexRole).toInt() != image)
            SetImage(row, 2, image);
    }
}

// The key counts as handled even when nothing is copied or pasted, which keeps the box from acting
// on it. Copying without a selection leaves the clipboard as it was, and pasting into the
// conversation text does nothing.
bool TChatForm::ClipboardKey(QPlainTextEdit *box, int key) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    QTextCursor cursor = box->textCursor();
    if (key == Qt::Key_C) {
        if (cursor.hasSelection())
            clipboard->setText(cursor.selection().toPlainText());
        return true;
    }
    if (key == Qt::Key_V) {
        // Text only: whatever else the clipboard holds is not taken.
        const QMimeData *data = clipboard->mimeData();
        if (box == reChatText && !box->isReadOnly() && data && data->hasText()) {
            // The cursor is a copy, so it must be set back for the caret to end up behind the
            // pasted text. A selection is replaced by the insertion.
            cursor.insertText(clipboard->text());
            box->setTextCursor(cursor);
        }
        return true;
    }
    return false;
}

// True ends the event here; what is passed on reaches the widget as usual. Escape works from each
// watched widget, Return just in the input box.
bool TChatForm::eventFilter(QObject *watched, QEvent *event) {
    QWidget *viewport = ConverstationListView->viewport();
    if (watched == viewport) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            QTreeWidgetItem *item = ConverstationListView->itemAt(at);
            // The first two columns take 177 pixels, so the third begins at x 177. A press at 181
            // to 189 closes; at 180 or 190 it is an ordinary click on the row.
            if (mouse->button() == Qt::LeftButton && item && at.x() > CloseLeft && at.x() < CloseRight) {
                const int row = ConverstationListView->indexOfTopLevelItem(item);
                // The button leaves no row selected if it closes the selected one, while Escape
                // lets RowSelectedAfterClose choose. The press must not go on to the list, which
                // would select the row that has moved up under the pointer.
                CloseConversation(row, -1);
                return true;
            }
        } else if (event->type() == QEvent::MouseMove) {
            QTreeWidgetItem *item =
                ConverstationListView->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            ShowCloseHot(item ? ConverstationListView->indexOfTopLevelItem(item) : -1);
        } else if (event->type() == QEvent::Leave) {
            ShowCloseHot(-1);
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        CloseSelectedConversation();
        return true;
    }
    // Modifiers are not looked at, so Shift+Return sends too. The key is used up even when the
    // text is blank, and a line break can enter the box by pasting but not with this key.
    if (watched == reChatText && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        SendChatText();
        return true;
    }
    auto *box = watched == reChatText           ? reChatText
                : watched == reConversationText ? reConversationText
                                                : nullptr;
    if (box && (IsControlKey(key, Qt::Key_C) || IsControlKey(key, Qt::Key_V)) &&
        ClipboardKey(box, key->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

// A single conversation closes without a question. Refusing leaves the conversations and the
// adaptor's target untouched.
void TChatForm::closeEvent(QCloseEvent *event) {
    if (m_Conversations.size() > 1) {
        // Shown as it stands, untranslated.
        const QString text = QStringLiteral(
            "All the current coversations will be closed. \r\nAre you sure you want to close?");
        if (ShowMessageBox(this, text, Caption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            event->ignore();
            return;
        }
    }
    if (m_Adaptor)
        m_Adaptor->SetWindowHandle(m_PreviousWindow);
    // Clearing the list can change the selection while the vector still holds its conversations,
    // so the handler is muted. The current pointer is reset before its conversation is freed.
    m_Removing = true;
    ConverstationListView->clear();
    m_CurrentConversation = nullptr;
    m_Conversations.clear();
    m_Removing = false;
    reConversationText->clear();
    event->accept();
}

void TChatForm::WndProc(TMessage &msg) {
    switch (msg.Msg) {
    case WM_IM_MESSAGE_RECEIVED:
        ProcessIncomingMessages();
        break;
    case WM_IM_LINK_DOWN:
    case WM_IM_LOGGED_OUT:
        // The main window acts on them as well.
        reChatText->setEnabled(false);
        // While this window is the adaptor's target, the previous one learns of the event only by
        // this forwarding. The message number alone is passed on, with both parameters zero. The
        // input box stays disabled until WM_IM_CHAT_ENABLE, while conversations can still be read
        // and closed.
        PostMessage(m_PreviousWindow, msg.Msg, 0, 0);
        break;
    case WM_IM_CHAT_ENABLE:
        reChatText->setEnabled(true);
        break;
    case WM_IM_PRESENCE_CHANGED:
        RefreshPresenceIcons();
        break;
    default:
        break;
    }
}
