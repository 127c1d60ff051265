#pragma once
// Aspect ratios offered for cropping the images of an image type.
#include <QList>
#include <QString>
#include <QtGlobal>

struct AspectRatio {
    explicit AspectRatio(bool inherited = false) : Inherited(inherited) {}

    bool Inherited; // the entry belongs to a scope wider than the job
    QString Name;   // kept empty by the aspect-ratio settings
    QString Description;
    int X = 1;
    int Y = 1;
    quint32 Color = 0; // red in the lowest byte
    bool IsOn = true;
};

// An implicitly shared list: copies share it until one of them changes.
class AspectRatioList {
public:
    void Append(const AspectRatio& entry) { m_entries.append(entry); }
    int Count() const { return m_entries.size(); }
    const AspectRatio& At(int i) const { return m_entries.at(i); }
    AspectRatio& operator[](int i) { return m_entries[i]; }
    const QList<AspectRatio>& Entries() const { return m_entries; }
    bool IsSharedWith(const AspectRatioList& other) const { return m_entries.isSharedWith(other.m_entries); }

private:
    QList<AspectRatio> m_entries;
};
