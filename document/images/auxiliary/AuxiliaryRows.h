#pragma once
// One picture per id in the auxiliary store's Backgrounds, Masks and
// Graphics tables. The private file has no unique key on the id, so a
// replace deletes the id's rows and inserts the new one in one transaction;
// readers take the newest row, so files written with duplicates still read
// their latest picture.
#include "base/sql/Value.h"
#include "document/images/auxiliary/AuxiliaryStore.h"

#include <QByteArray>
#include <QString>

#include <initializer_list>

// An auxiliary table keyed by the id of a job database row.
struct AuxiliaryPictureTable {
    const char* table;    // "Masks"
    const char* idColumn; // "ExtMaskID"
    const char* rowId;    // the private file's own row id, "MaskID"
};
constexpr AuxiliaryPictureTable kAuxiliaryBackgrounds{"Backgrounds", "ExtBackgroundID", "BackgroundID"};
constexpr AuxiliaryPictureTable kAuxiliaryMasks{"Masks", "ExtMaskID", "MaskID"};
constexpr AuxiliaryPictureTable kAuxiliaryGraphics{"Graphics", "ExtGraphicID", "GraphicID"};

// Deletes the id's rows, then, unless values is empty, inserts (id, values...)
// into columns (the id column first, then the others as listed).
void ReplaceAuxiliaryPicture(AuxiliaryStore& store, const AuxiliaryPictureTable& table, const QString& id,
                             const QByteArray& otherColumns, std::initializer_list<sql::Value> values);

// The named columns of the id's newest row; false when it has none.
bool ReadAuxiliaryPicture(AuxiliaryStore& store, const AuxiliaryPictureTable& table, const QString& id,
                          const QByteArray& columns, QList<sql::Value>& row);
