#pragma once
// CQuenvarRefreshErrorDlg: the refresh warning window. 315 by 110 dialog
// units: the warning icon at the top left, the message beside it with its
// OK button and the details below in a read-only text box that scrolls
// sideways. A message that needs more lines than its place holds in the
// application's font gets them: the details and the window's bottom move
// down by as much, so the message is always read whole. It centres itself on its owner and takes the owner's title
// followed by " Warning" as its caption; OK, Escape and the window's close
// button hide it, and so does switching background refresh off (at the
// next idle pass), since no refresh would come to clear it. The program
// keeps one, owned by the main window, made at the first failure.
#include "base/Event.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CQuenvarRefreshErrorDlg : public QDialog, public EventSink {
    Q_OBJECT

public:
    explicit CQuenvarRefreshErrorDlg(QWidget* owner);
    ~CQuenvarRefreshErrorDlg() override;

    void SetTexts(const QString& message, const QString& details);
    QString Message() const;
    QString Details() const;
    QPushButton* OkButton() const { return m_ok; }

    long OnEvent(EventSource* source, Event* event) override;

private:
    // Places the message, the details and the window's size for the text.
    void FitMessage();

    QLabel* m_message;
    QPlainTextEdit* m_details;
    QPushButton* m_ok;
    bool m_refreshOn; // background refresh at the last idle pass
};

// Installs the window behind the refresh warning hook (orders/portal).
void RegisterRefreshErrorDialog();
