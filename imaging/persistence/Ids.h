/*
 * Holds the ids by which a capability is looked up, one constant for each, grouped by the kind of
 * object that answers. Being inline, each constant is a single object shared by the source files
 * that include this header. They are all plain QUuid values, so the compiler cannot tell one from
 * another, and a malformed string gives a null id at run time instead of a compile error.
 */
#pragma once
// Capability (interface) ids of the imaging objects, by their canonical
// names; class ids sit with their classes (Dib::ClassId, ...). Callers that
// look a capability up by id use these; in code the capability is asked for
// with query<...>().
#include <QUuid>

namespace pmvImage::ids {

// Dib capabilities.
inline const QUuid IDib{"{A572BAD3-E936-11D0-B5D8-A0332E90214F}"};
// The ids beginning 916CFD00 to 916CFD04 differ in one digit and are spread over this list:
// ILutTarget 00, IDibTransform 01, IImageCollectionReadOnly 02, IMetafilePersistence 03 and this
// one 04. A slip in that digit yields another valid id, not an unknown one.
inline const QUuid IDibStream{"{916CFD04-2A0A-11D3-BD11-00608C84C060}"};    // load/save a stream, Process
inline const QUuid IDibTransform{"{916CFD01-2A0A-11D3-BD11-00608C84C060}"}; // mirror, rotate, sharpen
inline const QUuid IRotateWithFill{"{A0AC3036-5123-4F4B-9F31-2B8400989726}"};
inline const QUuid IProfileKeyer{"{FB5B9AA8-0A58-4E32-980E-C47575395D83}"};
inline const QUuid IRegionKeyer{"{24C868C0-B568-4837-BF5B-9E1991DAE887}"};
inline const QUuid ISaturation{"{51965FFE-61C7-42D7-BCFB-A440B6FFE625}"};
inline const QUuid ILutTarget{"{916CFD00-2A0A-11D3-BD11-00608C84C060}"};
// Differs from IDib in one digit, BAC3 against BAD3.
inline const QUuid IImageFile{"{A572BAC3-E936-11D0-B5D8-A0332E90214F}"};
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
inline const QUuid ISourceId{"{305D0C61-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid ISourceId2{"{305D0C62-B6B2-11D0-B5D8-A0332E90214F}"}; // asked when the first is not answered
inline const QUuid IImageEvents{"{305D0C55-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageAccessEvents{"{51B1F5B0-1A78-11D4-920D-0080C8D812CE}"};
inline const QUuid IImageComposite{"{305D0C53-B6B2-11D0-B5D8-A0332E90214F}"}; // "group interface"
inline const QUuid IImageCompositeKeys{"{305D0C70-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageHolder{"{305D0C52-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageLabeled{"{28005991-0184-11D4-91FE-0080C8D812CE}"};
inline const QUuid IImagePage{"{299CE221-F5F2-4EBC-93CB-2485B7C0519C}"}; // IPageItem
// This id and the next two differ only in the digits 11, 21 and 31 of their first group;
// IFeaturedNames does not continue the series.
inline const QUuid IBlockArea{"{ED234911-D90F-11D3-99FD-0080C8BAD7D8}"};
inline const QUuid IMainBlock{"{ED234921-D90F-11D3-99FD-0080C8BAD7D8}"};
inline const QUuid IUnfeaturedNames{"{ED234931-D90F-11D3-99FD-0080C8BAD7D8}"};
inline const QUuid IFeaturedNames{"{9A730361-A0CC-4442-B431-8C7E94B207B3}"};
inline const QUuid ISpacer{"{F499BED1-8A63-48EC-BA7C-FC63FAAE71F4}"};
inline const QUuid IGroupNameList{"{251D3E11-D6B6-11D3-99FB-0080C8BAD7D8}"};
inline const QUuid IGroupNameList2{"{3514AEDF-E684-43FE-A736-92ED049F192E}"};
inline const QUuid IImageText{"{305D0C9F-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageTextLine{"{305D0CA0-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageTextLayout{"{305D0CA1-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageTextParagraphs{"{369B7631-027D-44F5-BB9C-C074C57C7E63}"};
inline const QUuid IImageTextRange{"{369B7630-027D-44F5-BB9C-C074C57C7E63}"};
// Belongs to the same run as the paragraph and range ids above, which end their first group in 1
// and 0 where this one ends in 3.
inline const QUuid FittedText{"{369B7633-027D-44F5-BB9C-C074C57C7E63}"};
inline const QUuid ITextRunEnum{"{F5535FEE-9C56-45C7-AC41-A913A6AB4DA5}"};
inline const QUuid ICurvedText{"{A0B1F361-20F9-4ECC-8825-45F31B5D257F}"};
inline const QUuid IImageBarcode{"{305D0CAD-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageBarcode2D{"{305D0CAE-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageFill{"{96B489B1-0CE3-42CC-ADEE-BB0F49E5C113}"};
inline const QUuid IImageFilterHost{"{9442E5F0-35E9-11D4-921C-0080C8D812CE}"};
inline const QUuid IImageEffects{"{9442E5F2-35E9-11D4-921C-0080C8D812CE}"};
inline const QUuid IImageEffect{"{005B6F6A-F7B6-4DCC-9956-C3A2C29EED50}"};
inline const QUuid IImageMasked{"{9442E4A0-35E9-11D4-921C-0080C8D812CE}"};
// This value and the next are also written out in ParseList.cpp, as ParseList::InterfaceId and
// ParseItem::InterfaceId, and the copies must stay equal. ParseList::ClassId is a different id,
// ending its first group in 96 where this one has 97.
inline const QUuid IImageParseList{"{305D0C97-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageParseItem{"{305D0C9B-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageCollection{"{305D0CA7-B6B2-11D0-B5D8-A0332E90214F}"};
inline const QUuid IImageCollectionReadOnly{"{916CFD02-2A0A-11D3-BD11-00608C84C060}"};

// Look-up tables.
inline const QUuid ILut{"{12B65E11-171C-11D3-BD0F-0080C8E4AFC3}"};
// One digit apart from ILutEditor below, 20 against 21, so a mix-up of the two compiles and simply
// fails to match.
inline const QUuid LutEditorClass{"{12B65E20-171C-11D3-BD0F-0080C8E4AFC3}"};
inline const QUuid ILutEditor{"{12B65E21-171C-11D3-BD0F-0080C8E4AFC3}"};

} // namespace pmvImage::ids
