/*
 * Holds two program-wide function objects in local statics, built on first use. Each setter swaps
 * its argument in and returns the former one, so a caller can put it back. An empty argument
 * becomes the default before the swap, so the getters' functions are callable.
 */
#include "orders/ui/screen/OrdersScreenCommands.h"

#include "document/TheDocument.h"
#include "orders/ui/identify/IdentifyOrderEntities.h"

namespace {

IdentifyRunner& Runner() {
    static IdentifyRunner runner = RunIdentifyOrderEntities;
    return runner;
}

ImageEditor DefaultEditor() {
    return [](CTheDocument& job, const QStringList& imageIds) { job.EditImagesExternally(imageIds); };
}

ImageEditor& Editor() {
    static ImageEditor editor = DefaultEditor();
    return editor;
}

} // namespace

IdentifyRunner SetIdentifyRunner(IdentifyRunner runner) {
    if (!runner)
        runner = RunIdentifyOrderEntities;
    std::swap(runner, Runner());
    return runner;
}

const IdentifyRunner& GetIdentifyRunner() {
    return Runner();
}

ImageEditor SetImageEditor(ImageEditor editor) {
    if (!editor)
        editor = DefaultEditor();
    std::swap(editor, Editor());
    return editor;
}

const ImageEditor& GetImageEditor() {
    return Editor();
}
