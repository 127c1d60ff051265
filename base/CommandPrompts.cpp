/*
 * Maps a command id to its status-bar text and tool tip. Both texts sit in one string per command
 * in a constant table, which PromptOf searches, translates as a whole and then splits at the line
 * feed. CommandsWithPrompts lists the ids of the same table, so a row added there reaches both
 * functions.
 */
#include "base/CommandPrompts.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// "status text\ntool tip": a prompt without a line feed has no tool tip, one
// that starts with it no status text.
struct Prompt {
    int id;
    // English source text, also the key under which the translation is looked up.
    const char* text;
};

// Rows may stand in any order, but an id should appear once: PromptOf takes the first match, and
// CommandsWithPrompts would list the id twice.
const Prompt kPrompts[] = {
        // The job document's commands.
        {57600, "Create a new job\nNew"},
        {57601, "Open an existing job\nOpen"},
        {57602, "Close the current job/file\nClose"},
        {57603, "Save the file\nSave"},
        {57604, "Save the file with a new name\nSave As"},
        {32821, "Close the current file and compact it\nClose/Compact"},
        {32845, "Delete this file\nDelete File"},
        {32839, "Create a new SQL job\nNew SQL"},
        {32840, "Open a SQL job\nOpen SQL"},
        {33100, "Form queue from imported text file\nImport Queue File"},
        {33116, "View queue statistics\nQueue Statistics"},
        {35401, "Lookup image\nLookup Image"},
        // The Orders screen's.
        {35406, "Export downloaded orders to file\nExport Orders"},
        {33003, "Edit image with editing program\nEdit image"},
        {34923, "Retouching commpleted for this order/component\nRetouching completed"},
        {34924, "Read order noyes/component\nRead notes"},
        {32848, "Remove selected order(s)\nRemove order"},
        {32849, "Resend digital email for selected order(s)\nResend digital email"},
        // Print and background printing have no prompt of their own; their
        // toolbar buttons show the menu items' texts as tips.
        {32822, "\nPrint"},
        {32847, "\nBackground printing"},
        // The designer's.
        {33660, "Add an area for another page"},
        {33619, "Set different versions depending on the orientation of the source image\n"
                "Different Orientation Versions"},
        {33620, "Discard the different versions depending on the orientation of the source image\n"
                "Same Orientation Version"},
        {33621, "Open the version used for horizontal source images\nHorizontal Version"},
        {33622, "Open the version used for vertical source images\nVertical Version"},
        {33658, "Open the normal version used for printing\nPrintable Version"},
        {34901, "Make a version for displaying in print queue\nMake Preview Version"},
        {34902, "Discard version displayed in print queue\nDiscard Preview Version"},
        {34903, "Open the version displayed in print queue\nPrintable Version"},
        {34905, "Make a version for displaying to customers\nMake Customer Version"},
        {34906, "Discard version displayed to customers\nDiscard Customer Version"},
        {34907, "Open the version displayed to customers\nCustomer Version"},
        {34909, "Make a version for displaying to customers when customizing\nMake Customize Version"},
        {34910, "Discard version displayed to customers when customizing\nDiscard Customize Version"},
        {34911, "Open the version displayed to customers when customizing\nCustomize Version"},
        {34720, "Set effect(s) for the selected object(s)\nSet Effects"},
        {34721, "Copy effects from the selected object\nCopy Effects"},
        {34722, "Paste effects into the selected object(s)\nPaste Effects"},
        {33636, "Edit object attributes\nObject Attributes"},
        {33633, "Set mask for selected object\nSet Mask"},
};

} // namespace

// For id 57603 the string splits into "Save the file" and "Save". For 32822 it starts with the
// line feed, so the status text is empty and the tool tip is "Print"; 33660 has no line feed and
// so no tool tip.
CommandPrompt PromptOf(int id) {
    const auto found = std::find_if(std::begin(kPrompts), std::end(kPrompts),
                                    [id](const Prompt& prompt) { return prompt.id == id; });
    if (found == std::end(kPrompts))
        return {};
    // Translated before the split, so a translation has to keep the line feed between the two
    // texts. Without one the whole string would become the status text.
    const QString text = QCoreApplication::translate("CommandPrompts", found->text);
    // The second section runs to the end, so further line feeds would stay in the tool tip.
    return {text.section(QLatin1Char('\n'), 0, 0), text.section(QLatin1Char('\n'), 1)};
}

QList<int> CommandsWithPrompts() {
    QList<int> ids;
    for (const Prompt& prompt : kPrompts)
        ids << prompt.id;
    // The table is grouped by screen, so its ids do not stand in ascending order.
    std::sort(ids.begin(), ids.end());
    return ids;
}
