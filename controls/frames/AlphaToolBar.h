#pragma once
// CAlphaToolBar: a toolbar built from one picture, a strip of the buttons'
// images side by side, and the list of its command ids (0 for a
// separator). The hot and disabled images are worked out from the normal
// ones: hot images have each channel raised to the power 1.4 (darker, more
// saturated), disabled ones are the square root of the luminance as a grey.
// A picture with an alpha channel keeps it; one without takes light grey
// RGB(192, 192, 192) as its transparent colour. Each button is a QAction
// whose data is its command id, for the screen's command table.
#include <QImage>
#include <QString>
#include <QToolBar>
#include <QVector>

class QAction;

enum AlphaToolBarMode : int {
    ALPHA_TOOLBAR_NORMAL_ONLY = 0,
    ALPHA_TOOLBAR_THREE_LISTS = 1, // normal, hot and disabled images
};

class CAlphaToolBar : public QToolBar {
    Q_OBJECT

public:
    explicit CAlphaToolBar(QWidget* parent = nullptr);

    // The toolbar resource of the id: ":/toolbars/<id>.png" and its ids in
    // ":/toolbars/<id>.ids".
    bool LoadAlphaToolBar(int id, int mode = ALPHA_TOOLBAR_THREE_LISTS);
    // The picture path + ".png" and its ids in path + ".ids" (decimal numbers
    // apart by white space). False, and the toolbar stays as it was, when
    // either cannot be read, the ids are not numbers, there are no buttons or
    // the strip's width is not a whole number of images.
    bool LoadAlphaToolBar(const QString& path, int mode);

    // The images of the buttons (separators have none); hot and disabled
    // ones only with three lists.
    const QVector<QImage>& NormalImages() const { return m_normal; }
    const QVector<QImage>& HotImages() const { return m_hot; }
    const QVector<QImage>& DisabledImages() const { return m_disabled; }
    // 32 for a picture with alpha, 24 for one with the transparent colour,
    // 4 with the normal images only.
    int ColourDepth() const { return m_depth; }
    QAction* ActionFor(int commandId) const;

    // The channel of a hot image, the grey of a disabled one.
    static int HotChannel(int channel);
    static int DisabledGrey(int red, int green, int blue);

private:
    QVector<QImage> m_normal;
    QVector<QImage> m_hot;
    QVector<QImage> m_disabled;
    int m_depth = 0;
};
