#pragma once
// The faces of an image: the face record, its eye estimates and the 21
// landmark points, stored as a landmark document in Qt's binary JSON form.
#include <QByteArray>
#include <QJsonObject>

#include <array>
#include <cstdint>

struct LandmarkPoint {
    double X;
    double Y;
};

// The 21 points of a face; a missing coordinate is a quiet NaN.
using FaceLandmarks = std::array<LandmarkPoint, 21>;

// All 21 points NaN.
FaceLandmarks EmptyLandmarks();

// An eye estimate: state -1 none, 0 or 1, with its value. Stored as one
// nullable double (NULL none, the value for state 1, its negation for 0).
struct EyeEstimate {
    std::int32_t State = -1;
    double Value = 0.0;

    // The stored number; false for state -1 (NULL).
    bool ToStored(double& stored) const;
    static EyeEstimate FromStored(bool isNull, double stored);
};

struct ImageFace {
    std::uint32_t TemplateType = 0;
    QByteArray TemplateValue;
    double CaptureX = 0.0;
    double CaptureY = 0.0;
    double CaptureCX = 0.0;
    double CaptureCY = 0.0;
    FaceLandmarks Landmarks = EmptyLandmarks();
    double Pitch = 0.0;
    double Yaw = 0.0;
    double Roll = 0.0;
    EyeEstimate LeftEye;
    EyeEstimate RightEye;
};

// The landmark object (the value of the document's "Landmarks" member).
QJsonObject WriteLandmarks(const FaceLandmarks& landmarks);
// The stored column: the document {"Landmarks": ...} in binary JSON.
QByteArray EncodeLandmarks(const FaceLandmarks& landmarks);
// Reads a stored column; anything unreadable gives NaN points, never a
// failure.
FaceLandmarks ReadLandmarks(const QByteArray& stored);
