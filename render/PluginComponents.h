#pragma once
// Printer plug-ins: the record that describes one, the text the print
// settings read and write on it, and its own settings, kept in the program's
// profile under "Print\BmpDump\{class id}" with the class id the plug-in
// itself reports.
//
// Plug-ins are loaded only from the configured folder (profile section
// "Print\BmpDump", key "PluginFolder"; by default "plugins" beside the
// program), only by the canonical path of a file inside it (a link that
// leads out of it is refused), never from a folder or file that others than
// its owner may write to or through a relative folder setting (it is not
// resolved against the working directory), and only when their metadata
// names the
// plug-in interface. The listing reads metadata alone and runs no code.
#include "render/BmpDumpPlugin.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

// The section of the bitmap-dump plug-ins' settings.
QString BmpDumpSection();
// The configured plug-in folder.
QString PluginFolder();

struct ComComponent {
    bool filled = false;
    QUuid classId;
    QString name;   // from the plug-in's metadata; empty when none
    QString progId; // likewise
    QString path;   // the plug-in's file; empty when none declares the class

    // Fills the record from the plug-in in the folder that declares the class
    // id; texts stay empty when there is none. Nothing is reported.
    void Load(const QUuid& id);

    // The plug-in's text after loading its settings; empty when the plug-in
    // cannot be loaded or has no text.
    QString GetStringProperty() const;
    // Loads the plug-in's settings, sets its text and saves them; nothing
    // when it cannot be loaded or has no text.
    void PutStringProperty(const QString& text) const;

    static bool LoadSettings(const QString& section, QObject* plugin);
    static bool SaveSettings(const QString& section, QObject* plugin);
};

// The plug-ins of the configured folder, by name.
QList<ComComponent> ListPluginComponents();

// The plug-in object of the class (its IBmpDumpPlugin checked), or null
// with the reason in error: a folder given as a relative path, a folder or
// file that others than its owner may write to, a file no longer the one
// listed, or the loader's own text.
QObject* CreatePluginObject(const ComComponent& component, QString* error = nullptr);

// The object's text interface, or null.
IBmpDumpPluginText* QueryPluginText(QObject* object);

// Loads or saves the object's settings through a property bag over
// section\{reported class id}. False when the object keeps no settings,
// reports no class id, the section cannot be opened (loading settings never
// saved) or the plug-in answers failure.
bool PersistComponentSettings(const QString& section, QObject* object, bool save);
