#pragma once
// The main window: the job document's menus bound to its command table,
// with the update rules run on an idle timer, the window title kept by the
// document's file commands, and the database in use in the status bar.
// Characters typed where no control takes them go to the queue views.
#include <QList>
#include <QMainWindow>

class CTheDocument;
class PrintCommands;
class QKeyEvent;
class QLabel;
class QTimer;

// The window's own commands: Options, Color management and Exit.
constexpr int ID_OPTIONS = 32824;
constexpr int ID_COLOR_MANAGEMENT = 32826;
constexpr int ID_APP_EXIT = 57665;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(CTheDocument& document, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The database shown in the status bar.
    QString DatabaseStatus() const;

protected:
    // Reached only by keys the focused control left alone.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnIdle();
    void AddCommand(class QMenu* menu, int id, const QString& text, const QKeySequence& shortcut = {});

    CTheDocument& m_document;
    QList<int> m_ownCommands; // added to the document's table by the window
    QTimer* m_idleTimer;
    QLabel* m_databaseStatus;
    PrintCommands* m_print = nullptr; // the print commands and the background-printing timer
};
