/*
 * Converts a face's landmark points and eye estimates to and from their stored form. kMembers is
 * the one table that ties point indexes to JSON keys; WriteLandmarks and ReadLandmarks both walk
 * it, which keeps the two directions in step. Reading starts from EmptyLandmarks and fills in what
 * the document holds, so members that are absent remain NaN.
 */
#include "document/images/FaceLandmarks.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The members of the landmark object in order, with the index of their
// first point; three-point members hold "p", "p1" and "p2".
struct LandmarkMember {
    const char* key;
    int first;
    bool threePoints;
};

// The indexes must cover 0 to 20 without gap or overlap: six members of three points and three of
// one make 21. The keys are part of the stored data, so after a change of key the points stored
// under the old one would read as NaN.
constexpr LandmarkMember kMembers[] = {
        {"le", 0, true},    {"re", 3, true}, {"leb", 6, true}, {"reb", 9, true}, {"lel", 12, false},
        {"rel", 13, false}, {"n", 14, true}, {"m", 17, true},  {"c", 20, false},
};
constexpr const char* kPointNames[] = {"p", "p1", "p2"};

QJsonObject PointObject(const LandmarkPoint& point) {
    QJsonObject object;
    object.insert(QStringLiteral("x"), point.X);
    object.insert(QStringLiteral("y"), point.Y);
    return object;
}

double Coordinate(const QJsonObject& point, const char* name) {
    const QJsonValue value = point.value(QLatin1String(name));
    return value.isDouble() ? value.toDouble() : 0.0;
}

// A value that is no object, an absent one included, makes a NaN point; within an object, a
// coordinate that is not a number reads as 0.
LandmarkPoint ReadPoint(const QJsonValue& value) {
    if (!value.isObject())
        return {kNaN, kNaN};
    const QJsonObject point = value.toObject();
    return {Coordinate(point, "x"), Coordinate(point, "y")};
}

} // namespace

FaceLandmarks EmptyLandmarks() {
    FaceLandmarks landmarks;
    landmarks.fill({kNaN, kNaN});
    return landmarks;
}

bool EyeEstimate::ToStored(double& stored) const {
    // The sign carries the state: 0.8 is stored as 0.8 for state 1 and as -0.8 for state 0. This
    // needs a Value above 0, as a negative one would come back with the other state.
    switch (State) {
    case -1:
        return false;
    case 1:
        stored = Value;
        break;
    case 0:
        stored = -Value;
        break;
    default:
        // Other states are stored as 0, which FromStored reads as no estimate.
        stored = 0.0;
        break;
    }
    return true;
}

EyeEstimate EyeEstimate::FromStored(bool isNull, double stored) {
    // Zero has no sign to tell the states apart, so it reads as state -1, like NULL and NaN.
    if (isNull || stored == 0.0 || std::isnan(stored))
        return {};
    if (stored > 0)
        return {1, stored};
    return {0, -stored};
}

QJsonObject WriteLandmarks(const FaceLandmarks& landmarks) {
    QJsonObject object;
    for (const LandmarkMember& member : kMembers) {
        if (!member.threePoints) {
            object.insert(QLatin1String(member.key), PointObject(landmarks[member.first]));
            continue;
        }
        QJsonObject points;
        // The member "n" starts at 14, so its "p", "p1" and "p2" take points 14, 15 and 16.
        for (int i = 0; i < 3; ++i)
            points.insert(QLatin1String(kPointNames[i]), PointObject(landmarks[member.first + i]));
        object.insert(QLatin1String(member.key), points);
    }
    return object;
}

QByteArray EncodeLandmarks(const FaceLandmarks& landmarks) {
    QJsonObject document;
    document.insert(QStringLiteral("Landmarks"), WriteLandmarks(landmarks));
    // The binary form keeps NaN coordinates, which JSON text cannot.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return QJsonDocument(document).toBinaryData();
    QT_WARNING_POP
}

FaceLandmarks ReadLandmarks(const QByteArray& stored) {
    FaceLandmarks landmarks = EmptyLandmarks();
    if (stored.isEmpty())
        return landmarks;
    // Validate turns damaged bytes into a null document. Its object is empty, so the lookups below
    // find nothing and all points end up NaN.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const QJsonDocument document = QJsonDocument::fromBinaryData(stored, QJsonDocument::Validate);
    QT_WARNING_POP
    const QJsonObject object = document.object().value(QStringLiteral("Landmarks")).toObject();
    for (const LandmarkMember& member : kMembers) {
        const QJsonValue value = object.value(QLatin1String(member.key));
        if (!member.threePoints) {
            landmarks[member.first] = ReadPoint(value);
            continue;
        }
        if (!value.isObject())
            continue; // three NaN points
        const QJsonObject points = value.toObject();
        for (int i = 0; i < 3; ++i)
            landmarks[member.first + i] = ReadPoint(points.value(QLatin1String(kPointNames[i])));
    }
    return landmarks;
}
