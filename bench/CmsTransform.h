#pragma once
// LittleCMS as the colour benchmarks' lower bound: one cmsDoTransform of
// 8-bit BGRA pixels in place, perceptual, alpha copied, from one profile's
// bytes to another's.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <lcms2.h>

#include <stdexcept>

// The bytes of a profile file; throws when it cannot be read.
inline QByteArray ProfileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("a colour profile is missing");
    return file.readAll();
}

class CmsTransform {
public:
    CmsTransform(const QByteArray& from, const QByteArray& to) {
        cmsHPROFILE in = cmsOpenProfileFromMem(from.constData(), cmsUInt32Number(from.size()));
        cmsHPROFILE out = cmsOpenProfileFromMem(to.constData(), cmsUInt32Number(to.size()));
        if (in && out)
            m_handle = cmsCreateTransform(in, TYPE_BGRA_8, out, TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
        if (in)
            cmsCloseProfile(in);
        if (out)
            cmsCloseProfile(out);
        if (!m_handle)
            throw std::runtime_error("LittleCMS made no transform");
    }
    CmsTransform(const CmsTransform&) = delete;
    CmsTransform& operator=(const CmsTransform&) = delete;
    ~CmsTransform() { cmsDeleteTransform(m_handle); }

    // The whole image, in place (a 32-bit format).
    void Run(QImage& image) const {
        cmsDoTransform(m_handle, image.bits(), image.bits(), cmsUInt32Number(image.width() * image.height()));
    }

private:
    cmsHTRANSFORM m_handle = nullptr;
};
