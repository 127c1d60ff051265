#include "document/images/ImageSelection.h"

ReplaceableRunner<ImageSelectionHook>& ImageSelectionHooks() {
    static ReplaceableRunner<ImageSelectionHook> hooks;
    return hooks;
}
