#pragma once
// The main window: three screens (Orders, Digital Delivery, Template
// designer) covering its client area, one shown at a time with its own menu
// and keys; the production engine the screens work with; the application's
// own commands (screens, options, colour management, the about box, the
// template report, background printing and refresh); the status bar naming
// the database; the saved placement. Characters typed where no control takes
// them go to the queue views.
#include "app/ui/StandInScreens.h"
#include "base/Event.h"

#include <QList>
#include <QMainWindow>

#include <array>
#include <memory>

class CaptureChannel;
class CChildFrame;
class CommandTable;
class CQuenvarDigitalDelivery;
class CQuenvar;
class CTheDocument;
class PrintCommands;
class QKeyEvent;
class QLabel;
class QMenu;

// The window's own commands.
enum MainFrameCommand : int {
    ID_OPTIONS = 32824,
    ID_COLOR_MANAGEMENT = 32826,
    ID_APP_EXIT = 57665,
    ID_APP_ABOUT = 57664,
    ID_HELP_TEMPLATE_REPORT = 35422,
    ID_SHOW_ORDERS = 33200,
    ID_SHOW_DELIVERY = 35213,
    ID_SHOW_DESIGNER = 33201,
    ID_REFRESH_IN_BACKGROUND = 32850,
    // The designer's options, on the designer screen until its frame comes.
    ID_DESIGNER_OPTIONS = 33645,
};

class WorkstationFrame : public QMainWindow, public EventSink {
    Q_OBJECT

public:
    // Builds the window hidden, with the Orders screen shown.
    explicit WorkstationFrame(CTheDocument& document, QWidget* parent = nullptr);
    ~WorkstationFrame() override;

    // 1 Orders, 2 Digital Delivery, 3 Template designer; false for any
    // other code. The current screen's code changes nothing.
    bool ShowScreen(int code);
    int CurrentScreen() const { return m_current; }
    CChildFrame* Screen(int code) const;

    // Grays (or enables) the menu bar and the Orders and designer screens;
    // the Digital Delivery screen stays as it is.
    void GrayMenus(bool gray);
    bool IsGrayed() const { return m_grayed; }

    // Starts or stops background printing; whether it ran before.
    bool EnableBackgroundPrinting(bool on);
    bool IsBackgroundPrinting() const;

    // Registers the engine for printing, then starts it (its first
    // refresh); the delivery's start.
    void OnStartupComplete();
    CQuenvar& Engine() { return *m_engine; }
    CQuenvarDigitalDelivery& Delivery() { return *m_delivery; }
    // Gates the Orders screen's timed refresh (off while printing).
    void EnableQueueView(bool enable);

    // Titles the window after the open job: "Quenvar: <database> - <job>".
    void RetitleFromJob();

    // The database shown in the status bar.
    QString DatabaseStatus() const;

    // Runs the update rules of the bound commands and the status bar.
    void OnIdle();

    long OnEvent(EventSource* source, Event* event) override;

protected:
    // Reached only by keys the focused control left alone.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddOwnCommands();
    void BuildMenus(int menuId);
    QMenu* AddMenu(const QString& title);
    void AddCommand(QMenu* menu, int id, const QString& text);
    // The shown screen's table when it has the id, else the document's.
    CommandTable& CommandsFor(int id);
    // The update rules of the document's and the shown screen's commands.
    void UpdateCommands();
    void AddAcceleratorsWithoutItems(int menuId);
    // The recent-file items show the list's entries; with none, the first
    // shows "Recent File" (disabled) and the others are hidden.
    void ShowRecentFiles();
    void ApplySavedPlacement();
    void TakePlacement();

    CTheDocument& m_document;
    // The one engine: the screens' and the print driver's.
    std::shared_ptr<CQuenvar> m_engine;
    // Made before the screens: the Digital Delivery screen shows its model.
    std::unique_ptr<CQuenvarDigitalDelivery> m_delivery;
    QList<int> m_ownCommands; // added to the document's table by the window
    QWidget* m_client;
    std::array<CChildFrame*, 3> m_screens{};
    int m_current = ScreenNone;
    bool m_grayed = false;
    QLabel* m_databaseStatus;
    PrintCommands* m_print = nullptr;
    std::unique_ptr<CaptureChannel> m_capture;
    QList<QAction*> m_accelerators; // the current screen's keys without a menu item
    QList<QAction*> m_recentFiles;  // the current menu's recent-file items
};
