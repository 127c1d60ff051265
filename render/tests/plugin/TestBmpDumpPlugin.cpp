// A printer plug-in for the tests: it has a text, keeps it and a copy count
// in its settings, and reports a class id other than the one its metadata
// declares.
#include "render/BmpDumpPlugin.h"

#include <QObject>

class TestBmpDumpPlugin : public QObject, public IBmpDumpPlugin, public IBmpDumpPluginText, public IPersistPropertyBag {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUENVAR_BMPDUMP_PLUGIN_IID FILE "TestBmpDumpPlugin.json")
    Q_INTERFACES(IBmpDumpPlugin IBmpDumpPluginText IPersistPropertyBag)

public:
    QString Text() const override { return m_text; }
    void SetText(const QString& text) override { m_text = text; }

    QUuid GetClassID() const override { return QUuid("{6A1F0C2E-9B3D-4E57-8C21-5D0E7B4A9F13}"); }
    bool Load(IPropertyBag& bag) override {
        QVariant text, copies;
        m_text = bag.Read(QStringLiteral("Text"), text) ? text.toString() : QString();
        m_copies = bag.Read(QStringLiteral("Copies"), copies) ? copies.toUInt() : 1;
        return true;
    }
    bool Save(IPropertyBag& bag, bool, bool) override {
        return bag.Write(QStringLiteral("Text"), m_text) && bag.Write(QStringLiteral("Copies"), m_copies + 1);
    }

private:
    QString m_text;
    uint m_copies = 1;
};

#include "TestBmpDumpPlugin.moc"
