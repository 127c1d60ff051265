#include "controls/frames/AlphaToolBar.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QPixmap>

#include <cmath>

namespace {

constexpr QRgb kMaskColour = 0xC0C0C0; // light grey: transparent without alpha
constexpr double kHotPower = 1.4;
constexpr int kButtonMarginX = 8;
constexpr int kButtonMarginY = 7;

bool ReadIds(const QString& path, QVector<int>& ids) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Words between any white space; a plain split, since compiling a
    // pattern costs more than the short list itself.
    const QByteArray text = file.readAll().simplified();
    if (text.isEmpty())
        return true;
    for (const QByteArray& word : text.split(' ')) {
        bool ok = false;
        const int id = word.toInt(&ok);
        if (!ok || id < 0)
            return false;
        ids.append(id);
    }
    return true;
}

// The pixel with its colour worked out and its alpha kept.
template <class Work>
QImage Derived(const QImage& normal, bool masked, Work work) {
    QImage out = normal;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (!masked || qAlpha(line[x]) != 0)
                line[x] = work(line[x]);
    }
    return out;
}

} // namespace

CAlphaToolBar::CAlphaToolBar(QWidget* parent) : QToolBar(parent) {}

int CAlphaToolBar::HotChannel(int channel) {
    return int(255 * std::pow(channel / 255.0, kHotPower));
}

int CAlphaToolBar::DisabledGrey(int red, int green, int blue) {
    const double luminance = 0.299 * red + 0.587 * green + 0.114 * blue;
    return int(255 * std::sqrt(luminance / 255));
}

bool CAlphaToolBar::LoadAlphaToolBar(int id, int mode) {
    return LoadAlphaToolBar(QStringLiteral(":/toolbars/%1").arg(id), mode);
}

bool CAlphaToolBar::LoadAlphaToolBar(const QString& path, int mode) {
    QVector<int> ids;
    if (!ReadIds(path + QStringLiteral(".ids"), ids))
        return false;
    const int images = int(ids.size() - ids.count(0));
    QImage strip(path + QStringLiteral(".png"));
    if (images == 0 || strip.isNull() || strip.width() % images != 0)
        return false;
    const bool alpha = strip.hasAlphaChannel();
    const bool threeLists = mode == ALPHA_TOOLBAR_THREE_LISTS;
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    if (!alpha) // the transparent colour becomes transparent
        for (int y = 0; y < strip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x)
                if ((line[x] & RGB_MASK) == kMaskColour)
                    line[x] = 0;
        }

    const QSize size(strip.width() / images, strip.height());
    QVector<QImage> normal, hot, disabled;
    for (int i = 0; i < images; ++i) {
        normal.append(strip.copy(QRect(QPoint(i * size.width(), 0), size)));
        if (!threeLists)
            continue;
        // Without alpha, only the transparent pixels have alpha 0, and they stay.
        hot.append(Derived(normal.back(), !alpha, [](QRgb p) {
            return qRgba(HotChannel(qRed(p)), HotChannel(qGreen(p)), HotChannel(qBlue(p)), qAlpha(p));
        }));
        disabled.append(Derived(normal.back(), !alpha, [](QRgb p) {
            const int grey = DisabledGrey(qRed(p), qGreen(p), qBlue(p));
            return qRgba(grey, grey, grey, qAlpha(p));
        }));
    }

    clear();
    m_normal = normal;
    m_hot = hot;
    m_disabled = disabled;
    m_depth = !threeLists ? 4 : alpha ? 32 : 24;
    setIconSize(size);
    int image = 0;
    for (const int id : ids) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        QIcon icon(QPixmap::fromImage(m_normal[image]));
        if (threeLists) {
            icon.addPixmap(QPixmap::fromImage(m_hot[image]), QIcon::Active);
            icon.addPixmap(QPixmap::fromImage(m_disabled[image]), QIcon::Disabled);
        }
        ++image;
        QAction* action = addAction(icon, QString());
        action->setData(id);
        if (QWidget* button = widgetForAction(action))
            button->setFixedSize(size.width() + kButtonMarginX, size.height() + kButtonMarginY);
    }
    return true;
}

QAction* CAlphaToolBar::ActionFor(int commandId) const {
    for (QAction* action : actions())
        if (!action->isSeparator() && action->data().toInt() == commandId)
            return action;
    return nullptr;
}
