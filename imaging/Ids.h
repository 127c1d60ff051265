#pragma once
// Capability (interface) ids of the imaging objects, by their canonical
// names; class ids sit with their classes (Dib::ClassId, ...). Callers that
// look a capability up by id use these; in code the capability is asked for
// with query<...>().
#include <QUuid>

namespace pmvImage::ids {

// Dib capabilities.
inline const QUuid IDib{"{A572BAD3-E936-11D0-B5D8-A0332E90214F}"};
inline const QUuid IDibStream{"{916CFD04-2A0A-11D3-BD11-00608C84C060}"};    // load/save a stream, Process
inline const QUuid IDibTransform{"{916CFD01-2A0A-11D3-BD11-00608C84C060}"}; // mirror, rotate, sharpen
inline const QUuid IRotateWithFill{"{A0AC3036-5123-4F4B-9F31-2B8400989726}"};
inline const QUuid IProfileKeyer{"{FB5B9AA8-0A58-4E32-980E-C47575395D83}"};
inline const QUuid IRegionKeyer{"{24C868C0-B568-4837-BF5B-9E1991DAE887}"};
inline const QUuid ISaturation{"{51965FFE-61C7-42D7-BCFB-A440B6FFE625}"};
inline const QUuid ILutTarget{"{916CFD00-2A0A-11D3-BD11-00608C84C060}"};
inline const QUuid IImageResolution{"{E947D97C-DC72-4597-B79C-3B9740F7F470}"};
inline const QUuid IImageAlpha{"{6643C860-5C77-49EF-A0BA-63B50CE33852}"};

// Bitmap processors (implemented by callers).
inline const QUuid IBitmapProcess{"{B9221BD0-E936-11D0-B5D8-A0332E90214F}"};
inline const QUuid IBitmapProcessRaster{"{B9221BD2-E936-11D0-B5D8-A0332E90214F}"};

// Design objects.
inline const QUuid IImage{"{305D0C51-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageKey{"{BBFD1EBE-E09F-4DD0-95F4-FE402EF4AD36}"};
inline const QUuid IImageBitmap{"{305D0C87-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageVector{"{305D0C8B-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IMetafilePersistence{"{916CFD03-2A0A-11D3-BD11-00608C84C060}"};

// Look-up tables.
inline const QUuid ILut{"{12B65E11-171C-11D3-BD0F-0080C8E4AFC3}"};
inline const QUuid LutEditorClass{"{12B65E20-171C-11D3-BD0F-0080C8E4AFC3}"};
inline const QUuid ILutEditor{"{12B65E21-171C-11D3-BD0F-0080C8E4AFC3}"};

} // namespace pmvImage::ids
