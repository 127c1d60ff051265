/*
 * Implements the whole ImageResourceOps interface without keeping any state, so a test overrides
 * just the calls it needs. Whatever is added is dropped, and a later getter won't return it.
 * Graphic lookup is the one path that does work: GetGraphic passes its name to ReadNamedGraphic
 * together with a callback into FindGraphicFile.
 */
#pragma once
// A test double for the background, mask, graphic and colour-space
// operations: each answers a default value; graphics come from files named
// by a full path. Joined with the other family doubles in
// document/tests/TestBackend.h; override what a test reads.
#include "document/images/resources/GraphicFiles.h"
#include "document/images/resources/ImageResourceOps.h"

class ImageResourceOpsStub : public ImageResourceOps {
public:
    GraphicInfo GetGraphic(const QString& name, bool) override {
        // The lambda calls the virtual FindGraphicFile through this, so a subclass that overrides
        // only that lookup also changes which file GetGraphic reads. The bool argument has no
        // effect here.
        return ReadNamedGraphic(name, [this](const QString& candidate) { return FindGraphicFile(candidate); });
    }
    QString FindGraphicFile(const QString& name) override { return FindGraphicFileIn(name, QStringList()); }

    // The empty braces give a null QString, so a caller that checks the returned key with
    // isEmpty() sees no key.
    QString AddBackgroundData(const QString&, const QString&, const QString&, const QByteArray&) override { return {}; }
    QString AddBackground(const BitmapPtr&, const QString&, const QString&) override { return {}; }
    BitmapPtr GetBackgroundBitmap(const QString&, int) override { return {}; }
    BitmapPtr GetBackgroundImage(const QString&) override { return {}; }
    QString GetBackgroundCode(const QString&) override { return {}; }
    QString GetBackgroundKey(const QString&) override { return {}; }
    IdList GetBackgroundIds() override { return {}; }
    QString FindBackgroundCode(const QString&) override { return {}; }
    QString FindBackgroundKey(const QString&) override { return {}; }
    BackgroundKeyMap GetBackgroundKeys() override { return {}; }
    QString AddMask(const BitmapPtr&, const QString&) override { return {}; }
    BitmapPtr GetMaskImage(const QString&, int, bool) override { return {}; }
    BitmapPtr GetImageMaskBitmap(const QString&, bool) override { return {}; }
    QString GetMaskCode(const QString&) override { return {}; }
    IdList GetMaskKeys() override { return {}; }
    QString AddGraphic(const GraphicInfo&, const QString&) override { return {}; }
    QString AddGraphicFile(const QString&) override { return {}; }
    QString GetGraphicSource(const QString&) override { return {}; }
    QString FindGraphicSourceFile(const QString&) override { return {}; }
    IdList GetGraphicKeys() override { return {}; }
    int GetColorSpace(int) override { return {}; }
    // The empty braces mean false for a bool, so code under test that checks the setter or writer
    // results takes its failure branch unless the test overrides them.
    bool SetColorSpace(int, int) override { return {}; }
    bool WriteColorProfile(ColorProfile::ProfileStream&, int) override { return {}; }
    bool SetColorProfileFile(const QString&, int) override { return {}; }
    bool SetColorProfile(ColorProfileSource&, int) override { return {}; }
};
