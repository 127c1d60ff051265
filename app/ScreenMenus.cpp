/*
 * Describes the menus and keys of each screen as tables of command ids, texts and key names,
 * picked by menu id. ScreenMenus takes a screen's own menus and appends Mode and Help, which the
 * screens share; ScreenAccelerators gives a separate list that also has keys for commands without
 * a menu item. The designer's tables come from its own functions. Nothing is bound or run here, so
 * an id has an effect only once a caller connects it to a command.
 */
#include "app/ScreenMenus.h"

#include "app/DesignerMenu.h"
#include "app/MainFrame.h"
#include "app/PrintCommands.h"
#include "app/ToolsMenu.h"
#include "document/images/ImageSelection.h"
#include "document/job/shell/FileCommands.h"
#include "document/queues/QueueStatisticsDialog.h"

namespace {

// Id 0 together with empty text stands for a separator, so no real command in these tables may
// have the id 0.
constexpr ScreenMenuItem kSeparator{0, "", ""};

// Commands the screens handle once they come.
enum ScreenCommandId : int {
    // These ids share one number range with commands declared in other headers, so a new one must
    // be checked against those too: 32848 and 32849 here lie between ID_BACKGROUND_PRINTING
    // (32847) and ID_REFRESH_IN_BACKGROUND (32850).
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_SELECT_ALL = 57642,
    ID_EDIT_UNDO = 57643,
    ID_NOTES_READ = 34924,
    ID_RETOUCHING_COMPLETED = 34923,
    ID_REMOVE_ORDER = 32848,
    ID_RESEND_DIGITAL_EMAIL = 32849,
    ID_VIEW_REFRESH = 35404,
    ID_VIEW_SORT = 35421,
    ID_OPEN_SPECIFIC_JOB = 32851,
    ID_CLOSE_OPEN_JOB = 32852,
    ID_IDENTIFY_ORDER_ENTITIES = 35420,
};

// Gives only what belongs to the one screen; an empty result means that the menu id is unknown.
std::vector<ScreenMenu> OwnMenus(int menuId) {
    switch (menuId) {
    // Each key may appear only once among a screen's menus, Mode included, because Qt treats a
    // shortcut shared by two enabled actions as ambiguous and triggers neither. Many of these keys
    // are also listed in ScreenAccelerators, so changing one, such as Ctrl+E, means changing both
    // places; Ctrl+N, Ctrl+J and Ctrl+Q stand only here.
    case MenuOrders:
        // The Orders screen's commands with the job document's; Ctrl+O opens a
        // specific job of the tools bar, Ctrl+Shift+R is background refresh's
        // alone (the first of the two in the screen's keys).
        return {{"&File",
                 {{ID_OPEN_SPECIFIC_JOB, "&Open specific job ...", "Ctrl+O"},
                  {ID_CLOSE_OPEN_JOB, "Close open job", "Ctrl+Shift+O"},
                  {ID_IDENTIFY_ORDER_ENTITIES, "&Identify order entities ...", "Ctrl+I"},
                  kSeparator,
                  {ID_FILE_NEW, "&New job...", "Ctrl+N"},
                  {ID_FILE_OPEN, "&Open job...", ""},
                  {ID_FILE_CLOSE, "&Close", ""},
                  kSeparator,
                  {ID_SQL_PROPERTIES, "P&roperties ...", ""},
                  {ID_FILE_DELETE, "&Delete job", ""},
                  kSeparator,
                  {ID_FILE_PRINT_SETUP, "Print set&up ...", ""},
                  {ID_PRINT, "&Print", "Ctrl+P"},
                  {ID_REFRESH_IN_BACKGROUND, "&Refresh in background", "Ctrl+Shift+R"},
                  {ID_BACKGROUND_PRINTING, "&Background printing", "Ctrl+Shift+P"},
                  kSeparator,
                  {ID_OPTIONS, "Options ...", ""},
                  {ID_COLOR_MANAGEMENT, "Color management ...", ""},
                  kSeparator,
                  // The recent-file list's entries take these places.
                  {ID_FILE_MRU_FILE1, "Recent File", ""},
                  {ID_FILE_MRU_FILE1 + 1, "Recent File", ""},
                  {ID_FILE_MRU_FILE1 + 2, "Recent File", ""},
                  {ID_FILE_MRU_LAST, "Recent File", ""},
                  kSeparator,
                  {ID_APP_EXIT, "E&xit", "Ctrl+Q"}}},
                {"&Edit",
                 {{ID_EDIT_IMAGE, "&Edit image ...", "Ctrl+E"},
                  {ID_RETOUCHING_COMPLETED, "&Retouching completed", ""},
                  {ID_NOTES_READ, "&Notes read", "Ctrl+Shift+N"},
                  kSeparator,
                  {ID_RESEND_DIGITAL_EMAIL, "Resend &digital email", "Ctrl+Shift+D"},
                  kSeparator,
                  {ID_REMOVE_ORDER, "Remove order", "Ctrl+Shift+Z"}}},
                {"&View", {{ID_VIEW_REFRESH, "&Refresh", "Ctrl+R"}, {ID_VIEW_SORT, "&Sort", "Ctrl+J"}}},
                {"&Subjects", {{ID_LOOKUP_SUBJECT, "&Look up subject...", ""}}},
                {"&Tools",
                 {{ID_JOB_TEMPLATE_REPORT, "&Job template report ...", ""},
                  {ID_EDIT_ASPECT_RATIOS, "&Aspect ratios ...", ""},
                  {ID_EDIT_MULTI_LAYOUTS, "&Multi-layouts ...", ""},
                  {ID_QUEUE_STATISTICS, "View &queue statistics ...", ""}}}};
    // Printing and sorting have no item on this screen, though ScreenAccelerators still gives them
    // Ctrl+P and Ctrl+J.
    case MenuDelivery:
        return {{"&File",
                 {{ID_OPTIONS, "Options ...", ""},
                  {ID_COLOR_MANAGEMENT, "Color management ...", ""},
                  kSeparator,
                  {ID_APP_EXIT, "E&xit", ""}}},
                {"&View", {{ID_VIEW_REFRESH, "&Refresh", "Ctrl+R"}}}};
    case MenuDesigner:
        return DesignerMenus();
    default:
        return {};
    }
}

} // namespace

std::vector<ScreenMenu> ScreenMenus(int menuId) {
    std::vector<ScreenMenu> menus = OwnMenus(menuId);
    // Returning here keeps an unknown id empty; otherwise it would come back with Mode and Help
    // and look like a real screen. Orders has five menus of its own and so ends up with seven,
    // Digital Delivery goes from two to four.
    if (menus.empty())
        return menus;
    // Added for every known screen, so that each one offers the way to the other two. F4, F5 and
    // F10 are repeated in the accelerator lists below for Orders and Digital Delivery and have to
    // agree with them.
    menus.push_back({"&Mode",
                     {{ID_SHOW_ORDERS, "&Orders", "F4"},
                      {ID_SHOW_DELIVERY, "&Digital Delivery", "F5"},
                      {ID_SHOW_DESIGNER, "&Template designer", "F10"}}});
    menus.push_back(
            {"&Help",
             {{ID_HELP_TEMPLATE_REPORT, "&Template report ...", ""}, {ID_APP_ABOUT, "&About Quenvar ...", ""}}});
    return menus;
}

// A command may be listed under several keys, so an id is not unique in the result: on Orders both
// Ctrl+V and Shift+Ins paste, and both Ctrl+Z and Alt+Backspace undo.
std::vector<ScreenAccelerator> ScreenAccelerators(int menuId) {
    switch (menuId) {
    case MenuOrders:
        // Ctrl+Shift+R is background refresh's alone; "Retouching completed"
        // has no key.
        return {{"Ctrl+Ins", ID_EDIT_COPY},
                {"Shift+Del", ID_EDIT_CUT},
                {"Ctrl+V", ID_EDIT_PASTE},
                {"Shift+Ins", ID_EDIT_PASTE},
                {"Ctrl+A", ID_EDIT_SELECT_ALL},
                {"Alt+Backspace", ID_EDIT_UNDO},
                {"Ctrl+Z", ID_EDIT_UNDO},
                {"Ctrl+E", ID_EDIT_IMAGE},
                {"F10", ID_SHOW_DESIGNER},
                {"F4", ID_SHOW_ORDERS},
                {"F5", ID_SHOW_DELIVERY},
                {"Ctrl+Shift+N", ID_NOTES_READ},
                {"Ctrl+P", ID_PRINT},
                {"Ctrl+Shift+P", ID_BACKGROUND_PRINTING},
                {"Ctrl+Shift+R", ID_REFRESH_IN_BACKGROUND},
                {"Ctrl+Shift+Z", ID_REMOVE_ORDER},
                {"Ctrl+Shift+D", ID_RESEND_DIGITAL_EMAIL},
                {"Ctrl+R", ID_VIEW_REFRESH},
                {"Ctrl+O", ID_OPEN_SPECIFIC_JOB},
                {"Ctrl+Shift+O", ID_CLOSE_OPEN_JOB},
                {"Ctrl+I", ID_IDENTIFY_ORDER_ENTITIES}};
    // Ctrl+P and Ctrl+J have no matching item in this screen's menus, so this list is the only
    // place that names them for it.
    case MenuDelivery:
        return {{"F10", ID_SHOW_DESIGNER}, {"F4", ID_SHOW_ORDERS},      {"F5", ID_SHOW_DELIVERY},
                {"Ctrl+P", ID_PRINT},      {"Ctrl+R", ID_VIEW_REFRESH}, {"Ctrl+J", ID_VIEW_SORT}};
    case MenuDesigner:
        return DesignerAccelerators();
    default:
        return {};
    }
}
