#pragma once
// The printer plug-in contract: what a plug-in implements and the field
// source it is handed. A plug-in is a Qt plug-in library in the configured
// plug-in folder (render/BmpDumpPlugin.h says how it is declared); its root
// object implements PrinterPlugin and, as it likes, the other interfaces
// below, each listed in its Q_INTERFACES. The print output asks the object
// for each with qobject_cast. Every operation answers an HRESULT: S_OK, or
// S_FALSE where an answer is optional, or a failure code.
//
// The plug-in is called on the user-interface thread only. It may keep the
// field source (AddRef) and call it back at any time on that thread.
#include "platform/Hresult.h"
#include "render/BmpDumpPlugin.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtPlugin>

#include <cstdint>

// What the plug-in wants of each file.
struct PluginOutputValues {
    std::int16_t format = 0;     // the imaging module's file format code (10 JPEG, 75 PNG, 3 TIFF, 6 BMP)
    std::int16_t resolution = 0; // dots per inch
    std::int16_t quality = 0;    // JPEG quality code
};

// The plug-in's paper. width: the dimension the paper fixes, in inches (0:
// none). mode: 0 none, 1 the width runs across the image (x), 2 along it
// (y); any other value is decided like 2 but forces no size. orientationA
// and orientationB choose the quarter turns. flags: PaperForceWidth forces
// the image dimension along the width to it, PaperForceLength the other one
// to length (inches).
struct PluginPaper {
    float width = 0;
    std::int32_t mode = 0;
    std::int16_t orientationA = 0;
    std::int16_t orientationB = 0;
    std::int32_t flags = 0;
    float length = 0;
};
enum PluginPaperMode : std::int32_t { PaperModeNone = 0, PaperModeAcross = 1, PaperModeAlong = 2 };
enum PluginPaperFlag : std::int32_t { PaperForceWidth = 1, PaperForceLength = 2 };

struct PluginSharpening {
    std::int16_t on = 0;
    std::int16_t kernel = 3;
    std::int16_t strength = 100;
};

// The field source: order, customer, folder, job and product fields of what
// is being printed. Reference counted: the print output holds one reference;
// a plug-in that keeps it takes its own (AddRef) and gives it back
// (Release).
class IBmpDumpInfoSource {
public:
    static QUuid Id() { return QUuid("{C75766BD-DA0F-46E1-92AD-B36981535867}"); }
    // Answers both source ids with itself (one reference added).
    virtual HRESULT QueryInterface(const QUuid& id, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    // A numbered field: S_OK and its value, or S_FALSE and empty when it has
    // none.
    virtual HRESULT GetValue(int field, QString* value) = 0;

protected:
    ~IBmpDumpInfoSource() = default;
};

class IBmpDumpInfoSource2 : public IBmpDumpInfoSource {
public:
    static QUuid Id() { return QUuid("{67AEB862-DBF9-493F-91D3-3F71AC468928}"); }
    // Registers a text with "@" fields; its expansion is refreshed for every
    // order, item and file from then on.
    virtual HRESULT AddField(const QString& text) = 0;
    // A registered text's current expansion (S_OK), or S_FALSE and empty.
    virtual HRESULT GetField(const QString& text, QString* value) = 0;

protected:
    ~IBmpDumpInfoSource2() = default;
};

// The numbered fields.
enum BmpDumpField : int {
    FieldJobKey = 0,
    FieldJobName = 1,
    FieldKey = 2,
    FieldFirstName = 3,
    FieldLastName = 4,
    FieldFolderKey = 6,
    FieldFolderName = 7,
    FieldProductKey = 8,
    FieldProductCode = 9,
    FieldProductName = 10,
    FieldMerchantCode = 13,
    FieldMerchantDescription = 14,
    FieldOrderDate = 15,
    FieldOrderDateTimeZ = 16,
    FieldOrderFirstName = 17,
    FieldOrderLastName = 18,
    FieldOrderAddress = 19,
    FieldOrderCity = 20,
    FieldOrderState = 21,
    FieldOrderPostal = 22,
    FieldOrderCountry = 23,
    FieldOrderCountryCode = 24,
    FieldOrderEmail = 25,
    FieldOrderDeliveryCode = 26,
    FieldOrderKey = 27,
};

// The plug-in's main interface. Order of calls: BeginJob; per page
// BeginPage (or BeginPageWithBackprint), per file GetFilePath and FileDone,
// EndPage; EndJob, and once more EndJob(0) when the job did not succeed.
class PrinterPlugin : public IBmpDumpPlugin {
public:
    static QUuid Id() { return QUuid("{2A701EE0-CF95-412B-9B4D-E0E6964E5D9A}"); }
    virtual HRESULT GetOutputValues(PluginOutputValues* values) = 0;
    virtual HRESULT BeginJob(const QString& applicationTitle, const QString& jobName) = 0;
    virtual HRESULT BeginPage(const QString& caption, int pieces) = 0;
    // Where a file goes (an absolute path; "#copy#" in it asks for numbered
    // copies). width and height: the output size in inches.
    virtual HRESULT GetFilePath(const QString& pageName, const QString& fileBaseName, const QString& backprintText,
                                float width, float height, int copies, QString* path) = 0;
    // The file is complete at the path (ok 1), or will not come (ok 0).
    virtual HRESULT FileDone(const QString& path, int ok) = 0;
    virtual HRESULT EndPage(int ok) = 0;
    virtual HRESULT EndJob(int ok) = 0;
    // The description of the last failure; empty for none.
    virtual QString GetErrorDescription() { return QString(); }
};

class PrinterPluginPageStart {
public:
    static QUuid Id() { return QUuid("{2A701EE0-CF95-412B-9B4D-E0E6964E5D9C}"); }
    virtual ~PrinterPluginPageStart() = default;
    virtual HRESULT BeginPageWithBackprint(const QString& caption, int pieces, const QString& backprintText,
                                           int copies) = 0;
};

// The colour-profile text is IBmpDumpPluginText's (list both interfaces).
class PrinterPluginSettings : public IBmpDumpPluginText {
public:
    static QUuid Id() { return QUuid("{2A701EE2-CF95-412B-9B4D-E0E6964E5D9A}"); }
    // The plug-in's settings dialog over parent (a QWidget); S_OK when the
    // operator confirmed.
    virtual HRESULT ShowSettings(QObject* parent) = 0;
    // 256 x 4 curve bytes, or empty for none.
    virtual HRESULT GetLutValue(QByteArray* curves) = 0;
    virtual HRESULT GetSharpening(PluginSharpening* sharpening) = 0;
};

class PrinterPluginPaper {
public:
    static QUuid Id() { return QUuid("{2A701EE4-CF95-412B-9B4D-E0E6964E5D9A}"); }
    virtual ~PrinterPluginPaper() = default;
    virtual HRESULT GetPaper(PluginPaper* paper) = 0;
};

// The paper for an image of a size (inches). Two ids: the later one is asked
// first.
class PrinterPluginPaperForSize {
public:
    static QUuid Id() { return QUuid("{2A701EE6-CF95-412B-9B4D-E0E6964E5D9A}"); }
    virtual ~PrinterPluginPaperForSize() = default;
    virtual HRESULT GetPaperForSize(float width, float height, PluginPaper* paper) = 0;
};

class PrinterPluginPaperForSize2 {
public:
    static QUuid Id() { return QUuid("{2A701EE8-CF95-412B-9B4D-E0E6964E5D9A}"); }
    virtual ~PrinterPluginPaperForSize2() = default;
    virtual HRESULT GetPaperForSize(float width, float height, PluginPaper* paper) = 0;
};

class PrinterPluginFieldUser {
public:
    static QUuid Id() { return QUuid("{2A701EEA-CF95-412B-9B4D-E0E6964E5D9A}"); }
    virtual ~PrinterPluginFieldUser() = default;
    virtual HRESULT SetFieldSource(IBmpDumpInfoSource2* source) = 0;
};

Q_DECLARE_INTERFACE(PrinterPlugin, "{2A701EE0-CF95-412B-9B4D-E0E6964E5D9A}")
Q_DECLARE_INTERFACE(PrinterPluginPageStart, "{2A701EE0-CF95-412B-9B4D-E0E6964E5D9C}")
Q_DECLARE_INTERFACE(PrinterPluginSettings, "{2A701EE2-CF95-412B-9B4D-E0E6964E5D9A}")
Q_DECLARE_INTERFACE(PrinterPluginPaper, "{2A701EE4-CF95-412B-9B4D-E0E6964E5D9A}")
Q_DECLARE_INTERFACE(PrinterPluginPaperForSize, "{2A701EE6-CF95-412B-9B4D-E0E6964E5D9A}")
Q_DECLARE_INTERFACE(PrinterPluginPaperForSize2, "{2A701EE8-CF95-412B-9B4D-E0E6964E5D9A}")
Q_DECLARE_INTERFACE(PrinterPluginFieldUser, "{2A701EEA-CF95-412B-9B4D-E0E6964E5D9A}")
