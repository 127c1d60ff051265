#pragma once
// The name rows of a group page: a head row (index -1) and numbered rows,
// each a list of name places. A place holds a written name or a subject,
// with a prefix, a suffix and the face of that person in the photo. Copies
// of a CGroupNames share one block until one of them changes it.
#include <QByteArray>
#include <QString>

#include <array>
#include <limits>
#include <memory>
#include <vector>

enum GroupNameType : int { GroupNameEmpty = 0, GroupNameWritten = 1, GroupNameSubject = 2 };

constexpr int kGroupHeadRow = -1;
constexpr int kGroupFaceLandmarks = 21;

struct GroupNameFace {
    struct Point {
        double x = std::numeric_limits<double>::quiet_NaN();
        double y = std::numeric_limits<double>::quiet_NaN();
    };

    QString FaceID; // empty: no face
    double CaptureX = 0;
    double CaptureY = 0;
    double CaptureCX = 0;
    double CaptureCY = 0;
    std::array<Point, kGroupFaceLandmarks> Landmarks{};
    int TemplateType = 0;
    QByteArray TemplateValue;
    QString SubjectID;

    bool HasFace() const { return !FaceID.isEmpty(); }
    // The stored values: id, capture rectangle, template and subject.
    bool SameStoredValues(const GroupNameFace& other) const;
};

struct GroupNameEntry {
    int Type = GroupNameEmpty;
    QString Text;
    QString SubjectID;
    QString Prefix;
    QString Suffix;
    GroupNameFace Face;

    // Equal as stored: type, its text or subject, prefix, suffix and the
    // face's stored values.
    bool SameStored(const GroupNameEntry& other) const;
};

struct GroupNameRow {
    QString Name;
    int Type = 0;
    std::vector<GroupNameEntry> Entries;

    bool SameStored(const GroupNameRow& other) const;
};

class CGroupNames {
public:
    struct DATA {
        GroupNameRow Head;
        std::vector<GroupNameRow> Rows;

        bool SameStored(const DATA& other) const;
    };

    CGroupNames() = default;
    explicit CGroupNames(std::shared_ptr<DATA> data) : m_data(std::move(data)) {}

    // The block, made empty in the handle when it has none.
    const std::shared_ptr<DATA>& GetData();
    const std::shared_ptr<DATA>& Share() const { return m_data; }

    int GetRowCount();
    // -1 is the head row; other indexes out of range throw E_INVALIDARG from
    // the source "groupnames" with the line of the failed test.
    GroupNameRow GetRow(int row);
    int GetEntryCount(int row);
    GroupNameEntry GetEntry(int row, int index);
    int AddRow(const QString& name, int type);
    int AddEntry(int row, const GroupNameEntry& entry);
    // The head row is refused.
    void SetRow(int row, const QString& name, int type);
    void SetEntry(int row, int index, const GroupNameEntry& entry);
    // The block, copied first when it is shared.
    DATA& MutableData();

private:
    // line: where a failed range test reports itself.
    const GroupNameRow& RowAt(int row, bool headAllowed, int line);

    std::shared_ptr<DATA> m_data;
};
