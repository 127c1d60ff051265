#pragma once
// A profile's texts as LittleCMS reads them, for the profiles the Printer
// page offers (printer, colour-space and display profiles; of RGB data for
// bitmap and PDF files): the reference the
// page's list is checked against, in the tests and the benchmark.
#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <lcms2.h>

namespace fixtures {

// A tag table entry whose offset is not a multiple of 4: the program's reader
// refuses such a profile (two identity profiles of LittleCMS 1 are written
// so), and the reference leaves it out the same way.
inline bool HasMisalignedTag(const QByteArray& bytes) {
    if (bytes.size() < 132)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 count = qFromBigEndian<quint32>(p + 128);
    for (quint32 i = 0; i < count && 132 + 12 * (i + 1) <= quint32(bytes.size()); ++i)
        if (qFromBigEndian<quint32>(p + 132 + 12 * i + 4) % 4 != 0)
            return true;
    return false;
}

struct OfferedTexts {
    QString desc;
    QString others; // manufacturer, model and copyright, joined
};

// False for bytes that are no profile, a misaligned one, or a class the page
// does not offer; with rgbOnly (the outputs that write RGB pictures) also
// for a profile of other data.
inline bool ReadOfferedTexts(const QByteArray& bytes, OfferedTexts& texts, bool rgbOnly = false) {
    if (HasMisalignedTag(bytes))
        return false;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
    if (!profile)
        return false;
    const cmsProfileClassSignature kind = cmsGetDeviceClass(profile);
    const bool offered = (kind == cmsSigOutputClass || kind == cmsSigColorSpaceClass || kind == cmsSigDisplayClass) &&
                         (!rgbOnly || cmsGetColorSpace(profile) == cmsSigRgbData);
    if (offered) {
        const auto info = [profile](cmsInfoType type) {
            char text[512] = {};
            cmsGetProfileInfoASCII(profile, type, "en", "US", text, sizeof text);
            return QString::fromLatin1(text);
        };
        texts.desc = info(cmsInfoDescription);
        texts.others = info(cmsInfoManufacturer) + info(cmsInfoModel) + info(cmsInfoCopyright);
    }
    cmsCloseProfile(profile);
    return offered;
}

} // namespace fixtures
