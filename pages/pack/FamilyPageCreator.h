#pragma once
// CFamilyPageCreator: the page of a family layout. A pack layout that is a
// multi-layout chooses, from the sizes of the members' pictures and of the
// family picture, one member layout and the order in which the members fill
// it; the creator makes the collage page of the family's members in that
// layout.
//
//     CFamilyPageCreator creator(&document, familyId, QString(), designs, "Family", QString());
//     if (creator.IsValid()) page.reset(creator.CreatePage(PurposeDefault, owner));
#include "document/queues/QueuePageRecord.h"

#include <QString>

class CDesigns;
class CPacksPageCollage;
class CTheDocument;

class CFamilyPageCreator {
public:
    // imageKey: the family picture (empty: the family's primary one);
    // familyLayout: a pack layout name. std::invalid_argument when it names
    // no multi-layout. A layout that chooses nothing, or a plate layout the
    // packs do not know, leaves the creator invalid.
    CFamilyPageCreator(CTheDocument* document, const QString& familyId, const QString& imageKey, CDesigns* designs,
                       const QString& familyLayout, const QString& plateLayout);

    bool IsValid() const { return m_valid; }
    // The chosen member layout and the plate layout of the page.
    const QString& DesignName() const { return m_designName; }
    const QString& PlateLayoutName() const { return m_plateName; }
    // The members in the order they fill the layout.
    const QueuePageContent& Objects() const { return m_objects; }

    // A new collage page, owned by the caller; ask only a valid creator.
    CPacksPageCollage* CreatePage(int purpose, const ObjectRef& owner) const;

private:
    CTheDocument* m_document;
    CDesigns* m_designs;
    bool m_valid = false;
    QString m_designName;
    QString m_plateName;
    ObjectRef m_shown;
    QueuePageContent m_objects;
};
