#pragma once
// What a printer plug-in implements. A plug-in is a Qt plug-in library in
// the configured plug-in folder (PluginComponents.h) whose metadata names it
//
//   Q_PLUGIN_METADATA(IID "com.brevamont.Quenvar.BmpDumpPlugin" FILE "plugin.json")
//   plugin.json: {"ClassId": "{...}", "Name": "...", "ProgID": "..."}
//
// and whose root object implements IBmpDumpPlugin, and optionally
// IBmpDumpPluginText (a text the print settings hand it) and
// IPersistPropertyBag (its own settings, kept in the program's profile).
// Only Qt Core types cross this boundary.
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QtPlugin>

// The plug-in's main interface: an object without it is not used. The
// print output's calls on it are the print output's own.
class IBmpDumpPlugin {
public:
    virtual ~IBmpDumpPlugin() = default;
};

class IBmpDumpPluginText {
public:
    virtual ~IBmpDumpPluginText() = default;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
};

// Named values lent to a plug-in for one load or save; never kept.
class IPropertyBag {
public:
    virtual ~IPropertyBag() = default;
    // A number comes as an unsigned int, anything else as a string. False
    // when the value does not exist.
    virtual bool Read(const QString& name, QVariant& value) = 0;
    // Strings, integers and booleans; an invalid QVariant deletes the value.
    virtual bool Write(const QString& name, const QVariant& value) = 0;
};

class IPersistPropertyBag {
public:
    virtual ~IPersistPropertyBag() = default;
    // The class id the settings are kept under.
    virtual QUuid GetClassID() const = 0;
    virtual bool Load(IPropertyBag& bag) = 0;
    virtual bool Save(IPropertyBag& bag, bool clearDirty, bool saveAllProperties) = 0;
};

#define QUENVAR_BMPDUMP_PLUGIN_IID "com.brevamont.Quenvar.BmpDumpPlugin"
Q_DECLARE_INTERFACE(IBmpDumpPlugin, "com.brevamont.Quenvar.IBmpDumpPlugin/1.0")
Q_DECLARE_INTERFACE(IBmpDumpPluginText, "com.brevamont.Quenvar.IBmpDumpPluginText/1.0")
Q_DECLARE_INTERFACE(IPersistPropertyBag, "com.brevamont.Quenvar.IPersistPropertyBag/1.0")
