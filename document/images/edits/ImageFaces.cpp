// Replacing the faces of an image: the face-control row says the faces were
// set, one row per face by index, rows past the new list are removed; all in
// one transaction. The cached record changes only once the rows are in.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "document/images/edits/ImageEdits.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

using namespace storesql;

namespace {

sql::Value EyeValue(const EyeEstimate& eye) {
    double stored = 0.0;
    return eye.ToStored(stored) ? sql::Value(stored) : sql::Value();
}

} // namespace

void ImageEdits::SetImageFaces(const QString& imageId, const std::vector<ImageFace>& faces) {
    {
        sql::Transaction transaction(m_statements->Connection());
        auto control = m_statements->Prepare("INSERT INTO ImageFaceControls (ImageID,Options) VALUES (?,NULL) ON "
                                             "DUPLICATE KEY UPDATE Options=VALUES(Options)");
        control->BindValue(0, sql::Value::FromText(imageId));
        control->Execute();
        auto write = m_statements->Prepare(
                "INSERT INTO ImageFaces (ImageID,FaceIndex,CaptureX,CaptureY,CaptureCX,CaptureCY,Landmarks,"
                "PitchAngle,YawAngle,RollAngle,LeftEyeEstimate,RightEyeEstimate,TemplateType,TemplateValue) VALUES "
                "(?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON DUPLICATE KEY UPDATE CaptureX=VALUES(CaptureX),"
                "CaptureY=VALUES(CaptureY),CaptureCX=VALUES(CaptureCX),CaptureCY=VALUES(CaptureCY),"
                "Landmarks=VALUES(Landmarks),PitchAngle=VALUES(PitchAngle),YawAngle=VALUES(YawAngle),"
                "RollAngle=VALUES(RollAngle),LeftEyeEstimate=VALUES(LeftEyeEstimate),"
                "RightEyeEstimate=VALUES(RightEyeEstimate),TemplateType = VALUES(TemplateType), TemplateValue = "
                "VALUES(TemplateValue)");
        int index = 0;
        for (const ImageFace& face : faces) {
            BindAll(*write,
                    {sql::Value::FromText(imageId), sql::Value(index), sql::Value(face.CaptureX),
                     sql::Value(face.CaptureY), sql::Value(face.CaptureCX), sql::Value(face.CaptureCY),
                     sql::Value::FromBlob(EncodeLandmarks(face.Landmarks)), sql::Value(face.Pitch),
                     sql::Value(face.Yaw), sql::Value(face.Roll), EyeValue(face.LeftEye), EyeValue(face.RightEye),
                     sql::Value(static_cast<unsigned>(face.TemplateType)), sql::Value::FromBlob(face.TemplateValue)});
            write->Execute();
            ++index;
        }
        auto trim = m_statements->Prepare("DELETE FROM ImageFaces WHERE ImageID=? AND FaceIndex>=?");
        BindAll(*trim, {sql::Value::FromText(imageId), sql::Value(index)});
        trim->Execute();
        // A failure above rolls back (the guard) and reaches the caller; the
        // cached faces stay as they were.
        transaction.Commit();
    }
    m_records.SetCachedFaces(imageId, faces);
    ImageFaceChangeEvent changed(imageId, -1, false);
    FireEvent(changed);
}
