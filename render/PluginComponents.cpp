#include "render/PluginComponents.h"

#include "base/FileUtils.h"
#include "render/colour/ProgramProfile.h"
#include "render/PropertyBagReg.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

#include <algorithm>

namespace {

const QString kBmpDumpSection = QStringLiteral("Print\\BmpDump");
const QString kFolderKey = QStringLiteral("PluginFolder");

// A plug-in file of the folder with its metadata (the "MetaData" object).
struct PluginFile {
    QString path;
    QJsonObject metaData;
};

// Whether others than the owner (and root) may change the file or folder.
bool WritableByOthers(const QString& path) {
    return QFileInfo(path).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther);
}

// The canonical plug-in folder, or empty with the reason: a relative
// setting is never resolved against the working directory, and a folder
// others may write to is not trusted.
QString TrustedFolder(QString* problem) {
    const QString configured = PluginFolder();
    if (!QDir::isAbsolutePath(configured)) {
        if (problem)
            *problem = QStringLiteral("The plug-in folder \"%1\" is not an absolute path.").arg(configured);
        return QString();
    }
    const QString folder = QFileInfo(configured).canonicalFilePath();
    if (folder.isEmpty()) {
        if (problem)
            *problem = QStringLiteral("The plug-in folder \"%1\" does not exist.").arg(configured);
        return QString();
    }
    if (WritableByOthers(folder)) {
        if (problem)
            *problem = QStringLiteral("The plug-in folder \"%1\" may be changed by other users; no plug-in is loaded "
                                      "from it.")
                               .arg(folder);
        return QString();
    }
    return folder;
}

// The files whose canonical path lies inside the canonical folder, which
// only their owner may change, and whose metadata names the plug-in
// interface; nothing is loaded.
QList<PluginFile> PluginFiles(QString* problem = nullptr) {
    QList<PluginFile> files;
    const QString folder = TrustedFolder(problem);
    if (folder.isEmpty())
        return files;
    const QString inside = folder + QLatin1Char('/');
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Readable, QDir::Name)) {
        const QString path = QFileInfo(dir.filePath(name)).canonicalFilePath();
        if (path.isEmpty() || !path.startsWith(inside) || !QLibrary::isLibrary(path) || WritableByOthers(path))
            continue;
        const QJsonObject metaData = QPluginLoader(path).metaData();
        if (metaData.value(QStringLiteral("IID")).toString() != QLatin1String(QUENVAR_BMPDUMP_PLUGIN_IID))
            continue;
        files.append({path, metaData.value(QStringLiteral("MetaData")).toObject()});
    }
    return files;
}

ComComponent ComponentOf(const PluginFile& file) {
    ComComponent component;
    component.filled = true;
    component.classId = QUuid(file.metaData.value(QStringLiteral("ClassId")).toString());
    component.name = file.metaData.value(QStringLiteral("Name")).toString();
    component.progId = file.metaData.value(QStringLiteral("ProgID")).toString();
    component.path = file.path;
    return component;
}

// The program's profile as a plug-in sees it: numbers and texts.
class ProfileBag : public IPropertyBag {
public:
    explicit ProfileBag(pmv::PropertyBagReg& bag) : m_bag(bag) {}

    bool Read(const QString& name, QVariant& value) override {
        Variant stored;
        if (FAILED(m_bag.Read(name, stored)))
            return false;
        if (stored.vt == VT_UI4)
            value = QVariant(uint(stored.ulVal));
        else if (stored.vt == VT_BSTR)
            value = QVariant(stored.bstrVal);
        else
            return false;
        return true;
    }

    bool Write(const QString& name, const QVariant& value) override {
        Variant stored;
        switch (value.userType()) {
        case QMetaType::UnknownType:
            break;
        case QMetaType::Bool:
            stored = Variant::FromBool(value.toBool());
            break;
        case QMetaType::Int:
            stored = Variant::FromI4(value.toInt());
            break;
        case QMetaType::UInt:
            stored = Variant::FromUI4(value.toUInt());
            break;
        case QMetaType::QString:
            stored = Variant::FromBstr(value.toString());
            break;
        default:
            return false;
        }
        return SUCCEEDED(m_bag.Write(name, stored));
    }

private:
    pmv::PropertyBagReg& m_bag;
};

} // namespace

QString BmpDumpSection() {
    return kBmpDumpSection;
}

QString PluginFolder() {
    const QString configured = ProgramProfile(kBmpDumpSection).settings().value(kFolderKey).toString();
    return configured.isEmpty() ? GetExeFolder() + QStringLiteral("/plugins") : configured;
}

void ComComponent::Load(const QUuid& id) {
    *this = ComComponent();
    filled = true;
    classId = id;
    for (const PluginFile& file : PluginFiles()) {
        ComComponent found = ComponentOf(file);
        if (found.classId == id) {
            *this = found;
            return;
        }
    }
}

QList<ComComponent> ListPluginComponents() {
    QList<ComComponent> components;
    for (const PluginFile& file : PluginFiles())
        components.append(ComponentOf(file));
    std::sort(components.begin(), components.end(), [](const ComComponent& a, const ComComponent& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return components;
}

QObject* CreatePluginObject(const ComComponent& component, QString* error) {
    const auto fail = [&](const QString& text) -> QObject* {
        if (error)
            *error = text;
        return nullptr;
    };
    const QString name =
            component.name.isEmpty() ? component.classId.toString(QUuid::WithBraces).toUpper() : component.name;
    if (component.path.isEmpty())
        return fail(QStringLiteral("The printer plug-in %1 is not installed in the plug-in folder.").arg(name));
    QString problem;
    // The file must still be the one listed: inside the folder, same class.
    for (const PluginFile& file : PluginFiles(&problem)) {
        if (file.path != component.path || ComponentOf(file).classId != component.classId)
            continue;
        QPluginLoader loader(file.path);
        QObject* object = loader.instance();
        if (!object)
            return fail(QStringLiteral("The printer plug-in %1 cannot be loaded: %2").arg(name, loader.errorString()));
        if (!qobject_cast<IBmpDumpPlugin*>(object))
            return fail(QStringLiteral("%1 is not a printer plug-in.").arg(name));
        return object;
    }
    if (!problem.isEmpty())
        return fail(problem);
    return fail(QStringLiteral("The printer plug-in %1 is no longer the file \"%2\" in the plug-in folder, or others "
                               "than its owner may change it.")
                        .arg(name, component.path));
}

IBmpDumpPluginText* QueryPluginText(QObject* object) {
    return qobject_cast<IBmpDumpPluginText*>(object);
}

bool PersistComponentSettings(const QString& section, QObject* object, bool save) {
    auto* persist = qobject_cast<IPersistPropertyBag*>(object);
    if (!persist)
        return false;
    const QUuid classId = persist->GetClassID();
    if (classId.isNull())
        return false;
    pmv::PropertyBagReg bag;
    const QString key = section + QLatin1Char('\\') + classId.toString(QUuid::WithBraces).toUpper();
    if (FAILED(bag.OpenKey(key, save ? pmv::KEY_SET_VALUE : pmv::KEY_QUERY_VALUE)))
        return false;
    ProfileBag lent(bag);
    return save ? persist->Save(lent, true, true) : persist->Load(lent);
}

bool ComComponent::LoadSettings(const QString& section, QObject* plugin) {
    return PersistComponentSettings(section, plugin, false);
}

bool ComComponent::SaveSettings(const QString& section, QObject* plugin) {
    return PersistComponentSettings(section, plugin, true);
}

QString ComComponent::GetStringProperty() const {
    QObject* plugin = CreatePluginObject(*this);
    if (!plugin)
        return QString();
    LoadSettings(kBmpDumpSection, plugin);
    IBmpDumpPluginText* text = QueryPluginText(plugin);
    return text ? text->Text() : QString();
}

void ComComponent::PutStringProperty(const QString& value) const {
    QObject* plugin = CreatePluginObject(*this);
    if (!plugin)
        return;
    LoadSettings(kBmpDumpSection, plugin);
    if (IBmpDumpPluginText* text = QueryPluginText(plugin)) {
        text->SetText(value);
        SaveSettings(kBmpDumpSection, plugin);
    }
}
