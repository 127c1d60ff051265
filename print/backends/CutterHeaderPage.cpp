/*
 * Makes a page that shows a cutter batch number as text. The constructor draws the picture once,
 * at a fixed resolution, and wraps it in a bitmap graphic of the same size in inches as the page.
 * After that the image, the hash and the caption are answered from the stored picture and batch
 * number.
 */
#include "print/backends/CutterHeaderPage.h"

#include "base/archive/Md5.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <QtEndian>

namespace {

// The text sits in a frame centred on the page, a fifth of its width wide and
// three quarters of its height high.
constexpr double kTextFrameWidth = 0.2;
constexpr double kTextFrameHeight = 0.75;

QImage DrawPicture(double widthInches, int batch) {
    // At least one pixel, since an image of no width is null and cannot be painted on.
    const int width = std::max(1, qRound(widthInches * CutterHeaderPage::kDotsPerInch));
    const int height = qRound(CutterHeaderPage::kHeight * CutterHeaderPage::kDotsPerInch);
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    const QRectF frame(width * (1 - kTextFrameWidth) / 2, height * (1 - kTextFrameHeight) / 2, width * kTextFrameWidth,
                       height * kTextFrameHeight);
    const QString text = QStringLiteral("Batch %1").arg(batch);
    // "Courier New" is Liberation Mono here; the text is fitted to the frame.
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPixelSize(100);
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // The text is measured at 100 pixels and scaled in proportion: if it measures 420 wide and the
    // frame is 300, the size becomes 71. The frame's height caps it, and the lower bound of 1 is
    // there because a font's pixel size must be above zero.
    const int pixels = natural > 0 ? static_cast<int>(100 * frame.width() / natural) : 100;
    font.setPixelSize(std::max(1, std::min(pixels, static_cast<int>(frame.height()))));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(frame, Qt::AlignCenter, text);
    return picture;
}

} // namespace

CutterHeaderPage::CutterHeaderPage(double widthInches, int batch) : CPage(nullptr), m_batch(batch) {
    m_size.units = pmvImage::UnitsInch;
    m_size.width = widthInches;
    m_size.height = kHeight;
    m_cutMarks.alongHorizontal = false;
    m_picture = DrawPicture(widthInches, batch);
    auto bitmap = pmvImage::Dib::make();
    bitmap->attachBitmap(m_picture);
    auto graphic = pmvImage::BitmapGraphic::make();
    graphic->setBitmap(bitmap);
    graphic->setSize(m_size);
    m_image = graphic;
}

QByteArray CutterHeaderPage::GetHash() {
    // The digest covers 18 bytes: the 13 of the prefix, a zero byte and the batch number as four
    // bytes, lowest first. The fixed byte order gives a batch the same hash on every machine.
    QByteArray data("cutterheader/", 13);
    data.append('\0');
    char number[4];
    qToLittleEndian<qint32>(m_batch, number);
    data.append(number, 4);
    // Md5Digest writes into this buffer, so it must already have its 16 bytes.
    QByteArray digest(16, '\0');
    Md5Digest(reinterpret_cast<unsigned char*>(digest.data()), data.constData(), static_cast<std::size_t>(data.size()));
    return digest;
}

QString CutterHeaderPage::GetCaption() {
    return QStringLiteral("Cutter batch %1").arg(m_batch);
}

// Every kind gets the same shared image.
std::shared_ptr<pmvImage::IImage> CutterHeaderPage::GetImage(int /*kind*/) {
    return m_image;
}
