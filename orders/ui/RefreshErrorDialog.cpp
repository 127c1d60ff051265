/*
 * Puts one reusable dialog behind the refresh warning hook. The hook gets three plain functions:
 * ShowWindow makes the dialog when there is none and fills it before showing it, RaiseWindow
 * brings a visible one to the front, and HideWindow hides it and empties its texts. The dialog
 * also listens to program events and, when the refresh option goes from on to off, takes the
 * warning down through HideRefreshWarning. New texts pass through FitMessage, so the layout
 * follows the message.
 */
#include "orders/ui/RefreshErrorDialog.h"

#include "base/Globals.h"
#include "base/options/Options.h"
#include "base/ProgramEvents.h"
#include "document/job/shell/FrameTitle.h"
#include "orders/portal/RefreshWarning.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kIconPixels = 32;

// A rectangle given in dialog units.
QRect DialogRect(const DialogBaseUnits& base, int x, int y, int width, int height) {
    // The conversion helpers are given the dialog units times ten, so 7 units go in as 70.
    constexpr int kTenths = 10;
    return QRect(HorizontalPixels(base, x * kTenths), VerticalPixels(base, y * kTenths),
                 HorizontalPixels(base, width * kTenths), VerticalPixels(base, height * kTenths));
}

// The pointer clears itself when the dialog is destroyed, for instance along with its owner.
// ShowWindow then makes a new one instead of using a dangling pointer.
QPointer<CQuenvarRefreshErrorDlg>& TheWindow() {
    static QPointer<CQuenvarRefreshErrorDlg> window;
    return window;
}

void ShowWindow(const QString& message, const QString& details) {
    if (!TheWindow()) {
        QWidget* owner = MainFrame();
        if (!owner)
            return; // no main window: nothing to show it over
        TheWindow() = new CQuenvarRefreshErrorDlg(owner);
    }
    // The texts go in before the window is shown, so it appears at its fitted size.
    TheWindow()->SetTexts(message, details);
    TheWindow()->show();
}

// Returns false when there is no window or it is hidden, which tells the caller that nothing was
// brought forward.
bool RaiseWindow() {
    if (!TheWindow() || !TheWindow()->isVisible())
        return false;
    TheWindow()->raise();
    TheWindow()->activateWindow();
    return true;
}

void HideWindow() {
    if (!TheWindow())
        return;
    // Hidden first, so the operator doesn't see the window go blank.
    TheWindow()->hide();
    TheWindow()->SetTexts(QString(), QString());
}

} // namespace

CQuenvarRefreshErrorDlg::CQuenvarRefreshErrorDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("RefreshErrorDialog"));
    const DialogBaseUnits base = SystemDialogBaseUnits();

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setGeometry(DialogRect(base, 7, 7, 20, 20));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kIconPixels, kIconPixels));

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setGeometry(DialogRect(base, 258, 7, 50, 14));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("details"));
    m_details->setReadOnly(true);
    m_details->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Needs both the message label and the details box to exist, and word wrap to be on, as the
    // height is worked out from the wrapped text.
    FitMessage();

    setWindowTitle(tr("%1 Warning").arg(owner ? owner->window()->windowTitle() : QString()).trimmed());
    if (owner) {
        const QRect frame = owner->window()->frameGeometry();
        // Comes after FitMessage, because centring uses the dialog's final size.
        move(frame.center() - rect().center());
    }
    // Taken before the events begin, so the first idle pass compares against the real setting and
    // not an unset value.
    m_refreshOn = GetOptions().YxoPortalEnableRefresh;
    ProgramEventSource().Advise(this);
}

CQuenvarRefreshErrorDlg::~CQuenvarRefreshErrorDlg() {
    // The event source must not keep a sink that no longer exists.
    ProgramEventSource().Unadvise(this);
}

long CQuenvarRefreshErrorDlg::OnEvent(EventSource*, Event* event) {
    if (!EventIs<IdleTimeEvent>(event))
        return 0;
    // Only the switch counts: a refresh the operator asks for while
    // background refresh is off still shows its failure.
    const bool on = GetOptions().YxoPortalEnableRefresh;
    // Acts on the change from on to off, not on the off state itself, and only for the window the
    // hook uses. With the option off at two passes in a row nothing happens.
    if (m_refreshOn && !on && this == TheWindow())
        HideRefreshWarning();
    m_refreshOn = on;
    return 0;
}

void CQuenvarRefreshErrorDlg::SetTexts(const QString& message, const QString& details) {
    m_message->setText(message);
    m_details->setPlainText(details);
    FitMessage();
}

void CQuenvarRefreshErrorDlg::FitMessage() {
    // A long message in a wide font needs more lines than the place the
    // window was drawn with: the message gets them, and the details box and
    // the window move down by as much.
    const DialogBaseUnits base = SystemDialogBaseUnits();
    const QRect message = DialogRect(base, 40, 7, 214, 48);
    // If the message's place is 78 pixels high and the wrapped text needs 104, grown is 26; a text
    // that fits gives 0. The sum starts from the drawn rectangles at each call, so a shorter
    // message later shrinks the window again.
    const int grown = std::max(0, m_message->heightForWidth(message.width()) - message.height());
    m_message->setGeometry(message.adjusted(0, 0, 0, grown));
    m_details->setGeometry(DialogRect(base, 7, 55, 301, 48).translated(0, grown));
    setFixedSize(DialogRect(base, 0, 0, 315, 110).size() + QSize(0, grown));
}

QString CQuenvarRefreshErrorDlg::Message() const {
    return m_message->text();
}

QString CQuenvarRefreshErrorDlg::Details() const {
    return m_details->toPlainText();
}

// Installs the functions alone; no dialog is made until ShowWindow is first called.
void RegisterRefreshErrorDialog() {
    SetDefaultRefreshWarningHook({ShowWindow, HideWindow, RaiseWindow});
}
