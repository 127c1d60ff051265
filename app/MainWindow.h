#pragma once
// The main window: the job document's File menu bound to its command table,
// with the update rules run on an idle timer, and the window title kept by
// the document's file commands.
#include <QMainWindow>

class CTheDocument;
class QTimer;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(CTheDocument& document, QWidget* parent = nullptr);
    ~MainWindow() override;

private:
    void AddCommand(class QMenu* menu, int id, const QString& text, const QKeySequence& shortcut = {});

    CTheDocument& m_document;
    QTimer* m_idleTimer;
};
