#pragma once
// A new subject, family or folder made from an order item's supplied data.
#include "document/ObjectRef.h"

#include <QString>

class CTheDocument;
class COrderItemIdentifiyObject;

// The created entity's reference; the empty reference for data of no kind.
// A subject or family gets the home folder FindFolderByName names; no
// folder is ever made for it. Throws what the document throws.
ObjectRef CreateEntity(CTheDocument& document, const COrderItemIdentifiyObject& supplied);

// The id of the one folder of the job whose name equals the trimmed text
// without regard to case; empty for an empty text, none or several.
QString FindFolderByName(CTheDocument& document, const QString& name);
