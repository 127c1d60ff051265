#pragma once
// The cut marks of a design: positions along one axis of the printed sheet
// where it is cut. Hard marks split the sheet into separate pages; the
// others are passed on to the printer inside the page. Stored in the
// "@CutMarks" stream of a template file.
#include "imaging/Geometry.h"

#include <QString>
#include <QVector>

#include <cstdint>

class Archive;
namespace cfile {
class CompoundStorage;
}

struct CutMark {
    double Offset = 0; // from the sheet's left or top edge, in the marks' units
    bool Hard = false;
    bool SecondFlag = false; // passed on with the strip the mark closes
};

// The direction code of a strip.
enum CutDirection : std::int32_t {
    CutAlongHorizontal = 1,
    CutAlongVertical = 2,
};

struct CutStrip {
    pmvImage::TPmvFrame frame;    // in the output units, rotation 0
    QVector<float> softPositions; // from the strip's start, in the output units
    std::int32_t direction = CutAlongHorizontal;
    std::uint8_t closingFlag = 0; // SecondFlag of the mark that ended the strip
};

class CCutMarks {
public:
    bool dirty = false; // changed since last written
    bool alongHorizontal = true;
    QVector<CutMark> marks;
    std::int32_t units = pmvImage::UnitsInch; // 3 inch, 4 mm, 5 twip

    // Reads the record; a damaged one raises Archive::BadSchema or
    // Archive::EndOfFile (also for a count the bytes left cannot hold,
    // checked before any mark is read). The dirty flag is kept.
    void Read(Archive& archive);
    void Write(Archive& archive) const;

    bool IsEmpty() const { return marks.isEmpty(); }
    // Along the horizontal axis, no marks, millimetres or inches. The dirty
    // flag is kept.
    void Reset(bool metricUnits);

    // Equal axis, units and marks; the dirty flag is not compared.
    bool operator==(const CCutMarks& other) const;
    bool operator!=(const CCutMarks& other) const { return !(*this == other); }

    // The page strips of a sheet of the given size (in the output units:
    // 3, 4 or 5), one per region between hard marks inside the sheet.
    QVector<CutStrip> Format(std::int32_t outputUnits, float sheetWidth, float sheetHeight) const;
};

extern const QString kCutMarksStreamName;

// Reads "@CutMarks" of a storage; a missing stream resets the marks. A null
// storage raises E_POINTER, other stream failures CMyException.
void ReadCutMarks(cfile::CompoundStorage* storage, CCutMarks& marks, bool metricUnits);
// Writes "@CutMarks" when the marks are dirty or force is set, from the
// stream's start (created when missing; not shortened), and clears dirty.
void WriteCutMarks(cfile::CompoundStorage* storage, CCutMarks& marks, bool force);
