#include "app/ui/SplashWindow.h"

#include "document/job/shell/VersionInfo.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// A font whose line (ascent and descent) is at most the given cell height,
// as the cell heights of the version lines are meant.
QFont FontOfCellHeight(QFont font, int cellHeight, bool bold) {
    font.setBold(bold);
    for (int size = std::max(1, cellHeight); size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= cellHeight)
            break;
    }
    return font;
}

constexpr int kPictureWidth = 499;
constexpr int kPictureHeight = 359;

class SplashWindow;

struct SplashState {
    QPointer<SplashWindow> open;
    bool waiting = false;
    bool expired = false;
};

SplashState& State() {
    static SplashState state;
    return state;
}

QPixmap MakePicture() {
    QPixmap picture(kPictureWidth, kPictureHeight);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, kPictureHeight);
    gradient.setColorAt(0, QColor(0x1d, 0x3b, 0x5a));
    gradient.setColorAt(1, QColor(0x08, 0x14, 0x22));
    painter.fillRect(picture.rect(), gradient);
    QFont title = painter.font();
    title.setPixelSize(64);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0xe8, 0xb0, 0x4a));
    painter.drawText(QRect(0, 60, kPictureWidth, 120), Qt::AlignCenter, QStringLiteral("Quenvar"));
    return picture;
}

SplashVersion RunningVersion() {
    VersionInfo info;
    SplashVersion version;
    // A program whose version block cannot be read counts as a private build.
    version.privateBuild = !info.Load();
    version.productName = info.GetString(QStringLiteral("ProductName"));
    version.productVersion = info.GetString(QStringLiteral("ProductVersion"));
    version.privateBuildText = info.GetString(QStringLiteral("PrivateBuild"));
    if (version.privateBuild) {
        version.buildComputer = info.GetString(QStringLiteral("BuildComputer"));
        version.buildUser = info.GetString(QStringLiteral("BuildUser"));
        version.buildDate = info.GetString(QStringLiteral("BuildDate"));
    }
    return version;
}

bool IsClosingEvent(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        return true;
    default:
        return false;
    }
}

void CloseSplash();

class SplashWindow : public QWidget {
public:
    SplashWindow(bool splashMode, QWidget* parent)
        : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
          m_picture(MakePicture()), m_version(SplashVersionLine(RunningVersion())) {
        Q_UNUSED(splashMode);
        setAttribute(Qt::WA_DeleteOnClose);
        // Keys go on to the window that had the focus.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(QStringLiteral("Quenvar"));
        setFixedSize(m_picture.size());
        VersionInfo info;
        info.Load();
        m_copyright = info.GetString(QStringLiteral("LegalCopyright"));
        // Centred over the owner, else on the screen.
        const QRect area = parent ? parent->frameGeometry()
                                  : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                                      : QRect(0, 0, width(), height()));
        move(area.center() - rect().center());
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    }

    void StartTimer() {
        repaint();
        m_timer.start(kSplashMilliseconds);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_picture);
        const QFontMetrics base(font());
        const double unitX = base.averageCharWidth();
        const double unitY = base.height();
        const int bold = static_cast<int>(unitY * 9 / 8);
        const int normal = static_cast<int>(unitY * 7.5 / 8);
        const int margin = static_cast<int>(unitX * 6 / 4);
        const int bottom = static_cast<int>(unitY * 6 / 8);
        const int gap = static_cast<int>(unitY * 0.8 / 8);
        const int h = height();
        const auto line = [&](int top, int lowest) {
            return QRect(QPoint(margin, top), QPoint(width() - margin, lowest - 1));
        };
        painter.setPen(Qt::white);
        painter.setFont(FontOfCellHeight(font(), bold, true));
        painter.drawText(line(h - bottom - 3 * normal - 2 * gap, h - bottom - 2 * normal - 2 * gap),
                         Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, m_version);
        painter.setFont(FontOfCellHeight(font(), normal, false));
        painter.drawText(line(h - bottom - 2 * normal - gap, h - bottom - normal - gap),
                         Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, m_copyright);
    }

private:
    void OnTimer() {
        if (State().waiting)
            CloseSplash();
        else
            State().expired = true;
    }

    QPixmap m_picture;
    QString m_version;
    QString m_copyright;
    QTimer m_timer;
};

void CloseSplash() {
    QWidget* splash = State().open.data();
    State().open = nullptr;
    if (splash)
        splash->close();
}

// Closes the splash at a key or a click while WaitForSplash runs; the event
// goes on to its own window.
class WaitFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (State().open && IsClosingEvent(event))
            CloseSplash();
        return false;
    }
};

} // namespace

QString SplashVersionLine(const SplashVersion& version) {
    if (!version.privateBuild)
        return version.productName + QStringLiteral(" Version ") + version.productVersion;
    QString line = QStringLiteral("Private build · ");
    if (!version.buildComputer.isEmpty() && !version.buildUser.isEmpty())
        line += QStringLiteral("\\\\") + version.buildComputer + QLatin1Char('\\') + version.buildUser;
    else
        line += version.privateBuildText;
    if (!version.buildDate.isEmpty())
        line += QStringLiteral(" · ") + version.buildDate;
    return line;
}

void ShowSplash(bool splashMode, QWidget* parent) {
    if (State().open)
        return;
    auto* splash = new SplashWindow(splashMode, parent);
    State().open = splash;
    splash->show();
    splash->repaint();
    State().waiting = false;
    State().expired = false;
}

void StartSplashTimer() {
    if (State().open)
        State().open->StartTimer();
}

void WaitForSplash() {
    if (!State().open)
        return;
    if (State().expired) {
        CloseSplash();
        return;
    }
    State().waiting = true;
    WaitFilter filter;
    qApp->installEventFilter(&filter);
    QEventLoop loop;
    QObject::connect(State().open.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    // Closed (and so no longer open) but not yet deleted: the loop ends too.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] {
        if (!State().open)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    qApp->removeEventFilter(&filter);
    State().waiting = false;
}

bool SplashPreTranslate(QObject*, QEvent* event) {
    if (!State().open || State().waiting || !IsClosingEvent(event))
        return false;
    CloseSplash();
    return true;
}

QWidget* OpenSplash() {
    return State().open.data();
}
