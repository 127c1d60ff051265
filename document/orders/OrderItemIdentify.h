#pragma once
// The identify data of an online order item: the texts the customer typed
// on the portal to name the person, family or folder an item is for. The
// order loader, the portal download and the identification screen share
// these classes; an order item holds one through a shared pointer.
#include <QString>

#include <memory>

class COrderItemIdentifiyObject {
public:
    virtual ~COrderItemIdentifiyObject() = default;
    // The ObjectKind of the entity the data describes (ObjectKindNone for none).
    virtual int GetKind() const = 0;
    // True when at least one text is not empty.
    virtual bool HasData() const = 0;
    // A 22-character key equal for equal identify data of one kind; empty
    // without data.
    virtual QString GetSignature() const = 0;
    // One element of the kind with one attribute per text; empty without data.
    virtual QString GetXml() const = 0;
    // The non-empty texts through their patterns, joined by one blank.
    virtual QString GetDisplayText() const = 0;
    virtual std::unique_ptr<COrderItemIdentifiyObject> Clone() const = 0;
};

class COrderItemIdentifiyNone : public COrderItemIdentifiyObject {
public:
    // A new object without identify data; the caller owns it.
    static std::unique_ptr<COrderItemIdentifiyNone> Create() { return std::make_unique<COrderItemIdentifiyNone>(); }

    int GetKind() const override;
    bool HasData() const override { return false; }
    QString GetSignature() const override { return {}; }
    QString GetXml() const override { return {}; }
    QString GetDisplayText() const override { return {}; }
    std::unique_ptr<COrderItemIdentifiyObject> Clone() const override;
};

class COrderItemIdentifiySubject : public COrderItemIdentifiyObject {
public:
    COrderItemIdentifiySubject(const QString& lastname, const QString& firstname, const QString& id,
                               const QString& folder, const QString& extra)
        : Lastname(lastname), Firstname(firstname), ID(id), Folder(folder), Extra(extra) {}
    int GetKind() const override;
    bool HasData() const override;
    QString GetSignature() const override;
    QString GetXml() const override;
    QString GetDisplayText() const override;
    std::unique_ptr<COrderItemIdentifiyObject> Clone() const override;

    QString Lastname, Firstname, ID, Folder, Extra;
};

class COrderItemIdentifiyFamily : public COrderItemIdentifiyObject {
public:
    COrderItemIdentifiyFamily(const QString& name, const QString& members, const QString& id, const QString& folder,
                              const QString& extra)
        : Name(name), Members(members), ID(id), Folder(folder), Extra(extra) {}
    int GetKind() const override;
    bool HasData() const override;
    QString GetSignature() const override;
    QString GetXml() const override;
    QString GetDisplayText() const override;
    std::unique_ptr<COrderItemIdentifiyObject> Clone() const override;

    QString Name, Members, ID, Folder, Extra;
};

class COrderItemIdentifiyFolder : public COrderItemIdentifiyObject {
public:
    COrderItemIdentifiyFolder(const QString& name, const QString& id, const QString& folder, const QString& extra)
        : Name(name), ID(id), Folder(folder), Extra(extra) {}
    int GetKind() const override;
    bool HasData() const override;
    QString GetSignature() const override;
    QString GetXml() const override;
    QString GetDisplayText() const override;
    std::unique_ptr<COrderItemIdentifiyObject> Clone() const override;

    QString Name, ID, Folder, Extra;
};
