// The three chroma keyers of Dib (by hue, by profile, by regions) and the
// key profile text.
#include "imaging/bitmap/Dib.h"
#include "imaging/bitmap/KeyProfile.h"

#include <QColor>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pmvImage {

const QUuid KeyProfile::ClassId = QUuid("{F72E8A50-0066-44AA-A6C4-59F1E0DB8889}");
const QUuid KeyProfile::InterfaceId = QUuid("{F72E8A52-0066-44AA-A6C4-59F1E0DB8890}");

// Parses into a fresh profile and copies it over this one only at the end, so a throw part way
// leaves the old settings alone. Keys the text does not name therefore fall back to their
// defaults, not to the values held before.
void KeyProfile::load(const QString& text) {
    KeyProfile parsed;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Only a leading # marks a comment, so "fill=#00FF00" is still read as a setting.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // Refuses both a line without "=" (-1) and one with an empty key (0).
        if (eq <= 0)
            fail(E_INVALIDARG, QStringLiteral("KeyProfile::load"), QStringLiteral("Malformed line: %1").arg(line));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("fill")) {
            // QColor also takes colour names such as "red".
            const QColor c(value);
            if (!c.isValid())
                fail(E_INVALIDARG, QStringLiteral("KeyProfile::load"),
                     QStringLiteral("Invalid fill colour: %1").arg(value));
            parsed.m_hasFill = true;
            parsed.m_fill = colorRefFromRgb(c.rgb());
            continue;
        }
        // An unknown key gives a null target and is skipped before its value is checked. When a
        // key comes twice, the later line wins.
        double* target = key == QLatin1String("hue")              ? &parsed.hue
                         : key == QLatin1String("range")          ? &parsed.range
                         : key == QLatin1String("soft-range")     ? &parsed.softRange
                         : key == QLatin1String("threshold")      ? &parsed.threshold
                         : key == QLatin1String("soft-threshold") ? &parsed.softThreshold
                                                                  : nullptr;
        if (!target)
            continue;
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(E_INVALIDARG, QStringLiteral("KeyProfile::load"),
                 QStringLiteral("Invalid number for %1: %2").arg(key, value));
        *target = v;
    }
    *this = parsed;
}

// Seventeen significant digits bring each double back exactly through load. The fill line is
// written only if a fill was set, so an unset one stays unset.
QString KeyProfile::text() const {
    QString out = QStringLiteral("hue=%1\nrange=%2\nsoft-range=%3\nthreshold=%4\nsoft-threshold=%5\n")
                          .arg(hue, 0, 'g', 17)
                          .arg(range, 0, 'g', 17)
                          .arg(softRange, 0, 'g', 17)
                          .arg(threshold, 0, 'g', 17)
                          .arg(softThreshold, 0, 'g', 17);
    if (m_hasFill)
        out += QStringLiteral("fill=%1\n").arg(QColor(rgbFromColorRef(m_fill)).name());
    return out;
}

// Lowers each pixel's alpha by the product of two weights, one for closeness to the key hue and
// one for saturation. The colours themselves are kept.
void Dib::keyHue(double hue, double range, double softRange, double threshold, double softThreshold) {
    requireImage("Dib::keyHue");
    if (hue < 0)
        return;
    // Folds 1.25 to 0.25, so the distance to a pixel's hue stays below 1 and the wrap below holds.
    const double keyHue = std::fmod(hue, 1.0);
    // Angles reduced "keeping the sign" may arrive negative: a band is a width.
    range = std::fabs(range);
    softRange = std::fabs(softRange);
    // This format is not premultiplied, so alpha can change without touching the colour samples.
    QImage image = m_image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(px[x]), g = qGreen(px[x]), b = qBlue(px[x]);
            const int mx = std::max({r, g, b});
            const int mn = std::min({r, g, b});
            // Black and greys are left as they are; they would also divide by zero below.
            if (mx == 0 || mx == mn)
                continue; // no hue
            const double sat = double(mx - mn) / mx;
            double h;
            if (mx == r)
                h = double(g - b) / (mx - mn);
            else if (mx == g)
                h = 2.0 + double(b - r) / (mx - mn);
            else
                h = 4.0 + double(r - g) / (mx - mn);
            h /= 6.0;
            // Reds leaning to blue come out negative: (255, 0, 128) gives -0.084, which becomes
            // 0.916.
            if (h < 0)
                h += 1.0;
            double d = std::fabs(h - keyHue);
            // Hue is a circle, so the shorter way round counts: 0.95 and 0.05 are 0.1 apart, not
            // 0.9.
            d = std::min(d, 1.0 - d);
            // Full weight inside the range, then a linear fall to 0. With range 0.08 and soft
            // range 0.03, a distance of 0.095 weighs 0.5.
            const double hueWeight =
                    d <= range ? 1.0 : (softRange > 0 && d < range + softRange ? 1.0 - (d - range) / softRange : 0.0);
            // With threshold 0.2 and soft threshold 0.1, a saturation of 0.25 weighs 0.5. A soft
            // threshold of 0 makes a hard step and avoids the division.
            const double satWeight =
                    sat <= threshold ? 0.0
                                     : (softThreshold > 0 ? std::min(1.0, (sat - threshold) / softThreshold) : 1.0);
            const double keyed = hueWeight * satWeight;
            if (keyed <= 0)
                continue;
            // Two weights of 0.5 key a quarter, giving alpha 191. The minimum keeps a pixel that
            // was already more transparent from turning more opaque.
            const int alpha = std::min(qAlpha(px[x]), static_cast<int>(std::lround(255 * (1.0 - keyed))));
            px[x] = qRgba(r, g, b, alpha);
        }
    }
    setImage(image);
}

// Malformed text throws before the picture is touched. A profile without a hue keeps -1, for which
// keyHue changes nothing.
void Dib::keyProfile(const QString& profileText) {
    KeyProfile profile;
    profile.load(profileText);
    keyHue(profile.hue, profile.range, profile.softRange, profile.threshold, profile.softThreshold);
}

namespace {

struct Region {
    int kind; // 0 rectangle, 1 ellipse
    QRect rect;
};

// " %i %i %i %i %i" per region: kind, left, top, right, bottom. Reading stops
// at an incomplete group or a kind above 1.
QVector<Region> parseRegions(const QString& text) {
    const QStringList tokens = text.split(QRegularExpression(QStringLiteral("[\r\n\t ]+")), Qt::SkipEmptyParts);
    QVector<Region> regions;
    for (int i = 0; i + 5 <= tokens.size(); i += 5) {
        int v[5];
        for (int k = 0; k < 5; ++k)
            v[k] = tokens[i + k].toInt(); // like atoi: junk reads as 0
        if (v[0] > 1 || v[0] < 0)
            break;
        // QRect's corner points are both inside it, while the text's right and bottom are
        // exclusive: "0 10 20 30 50" becomes a rectangle 20 wide and 30 high.
        regions.append(Region{v[0], QRect(QPoint(v[1], v[2]), QPoint(v[3] - 1, v[4] - 1))});
    }
    return regions;
}

} // namespace

// The regions are given on the picture before it was turned by `turns`
// about its centre; they are turned with it.
void Dib::keyRegions(const QString& opaque, const QString& garbage, double turns) {
    requireImage("Dib::keyRegions");
    const QVector<Region> keep = parseRegions(opaque);
    const QVector<Region> drop = parseRegions(garbage);
    if (keep.isEmpty() && drop.isEmpty())
        return;

    // Size of the unturned picture inside the current canvas.
    const double t = std::fmod(std::fabs(turns), 0.5);
    const double c = std::fabs(std::cos(turns * 2 * M_PI));
    const double s = std::fabs(std::sin(turns * 2 * M_PI));
    double w = width(), h = height();
    // A quarter turn, either way, swaps the sides exactly, with no rounding from the sine and
    // cosine.
    if (t == 0.25)
        std::swap(w, h);
    else if (std::fabs(c * c - s * s) > 1e-6) {
        // A turned w x h picture fills a canvas of W = w*c + h*s by H = w*s + h*c; this solves the
        // pair for w and h. A canvas of 111.6 x 93.3 at a twelfth of a turn gives back 100 x 50.
        const double W = width(), H = height();
        w = (W * c - H * s) / (c * c - s * s);
        h = (H * c - W * s) / (c * c - s * s);
    } else {
        // At an eighth of a turn c equals s and both equations give only w + h, so the picture is
        // taken as square.
        w = h = width() / (c + s);
    }
    // The last call acts first on a point: the unturned picture's centre moves to the origin, is
    // turned there, then goes to the canvas centre.
    QTransform map;
    map.translate(width() / 2.0, height() / 2.0);
    map.rotate(-turns * 360.0);
    map.translate(-w / 2.0, -h / 2.0);

    // Makes a mask the size of the picture: 255 inside the regions, 0 outside, and values between
    // on smoothed edges, which blend the alpha below.
    auto paint = [&](const QVector<Region>& regions) {
        QImage cover(m_image.size(), QImage::Format_Alpha8);
        cover.fill(0);
        QPainter p(&cover);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(map);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const Region& r : regions) {
            if (r.kind == 0)
                p.drawRect(r.rect);
            else
                p.drawEllipse(r.rect);
        }
        return cover;
    };
    const QImage garbageCover = paint(drop);
    const QImage opaqueCover = paint(keep);
    QImage image = m_image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* g = garbageCover.constScanLine(y);
        const uchar* o = opaqueCover.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // Opaque must come second to win where both cover a pixel. From alpha 255, a cover of
            // 128 in both masks gives 127, then 191.
            int a = qAlpha(px[x]);
            a = a * (255 - g[x]) / 255;     // garbage: transparent
            a = a + (255 - a) * o[x] / 255; // opaque wins
            px[x] = qRgba(qRed(px[x]), qGreen(px[x]), qBlue(px[x]), a);
        }
    }
    setImage(image);
}

} // namespace pmvImage
