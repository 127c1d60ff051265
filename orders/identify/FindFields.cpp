/*
 * Maps the fields of three pages onto one array of nine texts: subject in slots 0 to 3, family in
 * 4 to 6, folder in 7 and 8. FillFindTexts writes the slots that FindObject reads, so the numbers
 * in both, the starts in FirstFindField and the order of the labels have to change together.
 */
#include "orders/identify/FindFields.h"

#include "document/ObjectRef.h"

QString FindPageName(int page) {
    switch (page) {
    case FindPageFamily:
        return QStringLiteral("Family");
    case FindPageFolder:
        return QStringLiteral("Folder");
    default:
        return QStringLiteral("Subject");
    }
}

QStringList FindFieldLabels(int page) {
    switch (page) {
    case FindPageFamily:
        return {QStringLiteral("&Name"), QStringLiteral("&ID"), QStringLiteral("&Folder")};
    case FindPageFolder:
        return {QStringLiteral("&Name"), QStringLiteral("&ID")};
    default:
        return {QStringLiteral("&Last name"), QStringLiteral("First &name"), QStringLiteral("&ID"),
                QStringLiteral("&Folder")};
    }
}

int FirstFindField(int page) {
    return page == FindPageFamily ? 4 : page == FindPageFolder ? 7 : 0;
}

QString FindFieldSettingsKey(int page, const QString& label) {
    QString name = label;
    // The key is built from the label's text, so rewording a label also changes the key its state
    // is saved under.
    name.remove(QLatin1Char('&')).remove(QLatin1Char(' '));
    return QStringLiteral("Find") + FindPageName(page) + name;
}

std::unique_ptr<COrderItemIdentifiyObject> FindObject(int page, const FindTexts& t) {
    const QString none;
    switch (page) {
    case FindPageFamily:
        // Members have no find field, so that argument stays empty.
        return std::make_unique<COrderItemIdentifiyFamily>(t[4], none, t[5], t[6], none);
    case FindPageFolder:
        return std::make_unique<COrderItemIdentifiyFolder>(t[7], t[8], none, none);
    default:
        return std::make_unique<COrderItemIdentifiySubject>(t[0], t[1], t[2], t[3], none);
    }
}

int FillFindTexts(const COrderItemIdentifiyObject& supplied, FindTexts& t) {
    if (auto s = dynamic_cast<const COrderItemIdentifiySubject*>(&supplied)) {
        // A branch writes its own page's slots and leaves the texts of the other two pages as they
        // were.
        t[0] = s->Lastname, t[1] = s->Firstname, t[2] = s->ID, t[3] = s->Folder;
        return FindPageSubject;
    }
    if (auto f = dynamic_cast<const COrderItemIdentifiyFamily*>(&supplied)) {
        t[4] = f->Name, t[5] = f->ID, t[6] = f->Folder;
        return FindPageFamily;
    }
    if (auto f = dynamic_cast<const COrderItemIdentifiyFolder*>(&supplied)) {
        t[7] = f->Name, t[8] = f->ID;
        return FindPageFolder;
    }
    return -1;
}
