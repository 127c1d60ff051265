#pragma once
// What the preview benchmarks' bounds share: stored thumbnails read by one
// statement prepared on the raw Connector/C API, run with 32-bit integer
// parameters, each row's image id and JPEG bytes handed over as they come
// (nothing built); the thumbnails both sides read; and the colour check both
// sides of a pair must pass.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>

#include <mysql.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

class ThumbnailStatement {
public:
    ThumbnailStatement(MYSQL* handle, const char* select) : m_statement(mysql_stmt_init(handle)) {
        if (mysql_stmt_prepare(m_statement, select, std::strlen(select)) != 0)
            throw std::runtime_error(mysql_stmt_error(m_statement));
    }
    ~ThumbnailStatement() { mysql_stmt_close(m_statement); }
    ThumbnailStatement(const ThumbnailStatement&) = delete;
    ThumbnailStatement& operator=(const ThumbnailStatement&) = delete;

    // Runs the statement with the values and calls row(image id, JPEG bytes)
    // for each row; the bytes live until the next row.
    template <typename Row>
    void ForEachRow(std::initializer_list<std::int32_t> values, Row row) {
        std::int32_t parameters[kMaxParameters];
        MYSQL_BIND binds[kMaxParameters] = {};
        if (values.size() > kMaxParameters)
            throw std::logic_error("too many parameters");
        int n = 0;
        for (const std::int32_t value : values) {
            parameters[n] = value;
            binds[n].buffer_type = MYSQL_TYPE_LONG;
            binds[n].buffer = &parameters[n];
            ++n;
        }
        if (mysql_stmt_bind_param(m_statement, binds) != 0 || mysql_stmt_execute(m_statement) != 0)
            throw std::runtime_error(mysql_stmt_error(m_statement));
        std::int32_t id = 0;
        unsigned long length = 0;
        MYSQL_BIND columns[2] = {};
        columns[0].buffer_type = MYSQL_TYPE_LONG;
        columns[0].buffer = &id;
        columns[1].buffer_type = MYSQL_TYPE_BLOB;
        columns[1].buffer = m_buffer.data();
        columns[1].buffer_length = static_cast<unsigned long>(m_buffer.size());
        columns[1].length = &length;
        mysql_stmt_bind_result(m_statement, columns);
        while (mysql_stmt_fetch(m_statement) == 0)
            row(id, QByteArray::fromRawData(m_buffer.data(), static_cast<int>(length)));
        mysql_stmt_free_result(m_statement);
    }

private:
    static constexpr std::size_t kMaxParameters = 8;
    MYSQL_STMT* m_statement;
    std::vector<char> m_buffer = std::vector<char>(1 << 20);
};

// A JPEG thumbnail of the colour, with a little texture at its top, as a
// photograph has, away from the centre that the colour check reads.
inline QByteArray TexturedThumbnail(QRgb colour, int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QPainter painter(&picture);
    for (int x = 0; x < width; x += 8)
        painter.fillRect(x, 0, 2, height / 6, QColor(colour).lighter(115));
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPEG", 85))
        throw std::runtime_error("thumbnail not encoded");
    return jpeg;
}

// The mean colour of the square of 2 x half pixels around centre.
inline QRgb MeanColourAround(const QImage& image, const QPoint& centre, int half) {
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = centre.y() - half; y < centre.y() + half; ++y)
        for (int x = centre.x() - half; x < centre.x() + half; ++x, ++n) {
            const QRgb pixel = image.pixel(x, y);
            r += qRed(pixel);
            g += qGreen(pixel);
            b += qBlue(pixel);
        }
    return qRgb(r / n, g / n, b / n);
}

// Two colours within the levels a JPEG thumbnail may shift a flat colour by.
inline bool NearColour(QRgb a, QRgb b) {
    constexpr int kLevels = 16;
    return std::abs(qRed(a) - qRed(b)) <= kLevels && std::abs(qGreen(a) - qGreen(b)) <= kLevels &&
           std::abs(qBlue(a) - qBlue(b)) <= kLevels;
}
