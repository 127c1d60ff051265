#pragma once
// The Orders screen's command ids, and the replaceable parts its commands
// run: the identification command and the external image editor (the real
// ones by default, replaced in tests).
#include <QStringList>

#include <functional>

class CQuenvar;
class CTheDocument;
class QWidget;

enum OrdersScreenCommand : int {
    ID_ORDERS_REFRESH = 35404,
    ID_ORDERS_SORT = 35421,
    ID_ORDERS_EXPORT = 35406,
    ID_ORDERS_EDIT_IMAGE = 33003,
    ID_ORDERS_RETOUCHING_COMPLETED = 34923,
    ID_ORDERS_NOTES_READ = 34924,
    ID_ORDERS_REMOVE = 32848,
    ID_ORDERS_RESEND_DIGITAL = 32849,
    ID_ORDERS_IDENTIFY = 35420,
    ID_ORDERS_CLOSE_JOB = 32852,
    ID_ORDERS_OPEN_JOB = 32851,
};

// Runs the identification dialog modally over the job of the engine's job
// filter; true when the dialog ran.
using IdentifyRunner = std::function<bool(CQuenvar& engine, int jobId, QWidget* parent)>;
// Replaces the runner; the previous one is returned. An empty runner puts
// back RunIdentifyOrderEntities.
IdentifyRunner SetIdentifyRunner(IdentifyRunner runner);
const IdentifyRunner& GetIdentifyRunner();

// Opens the images (their ids, in key order) in the editing program.
using ImageEditor = std::function<void(CTheDocument& job, const QStringList& imageIds)>;
// An empty editor puts back the job's external editing.
ImageEditor SetImageEditor(ImageEditor editor);
const ImageEditor& GetImageEditor();
