#pragma once
// CQuenvarRefreshErrorDlg: the refresh warning window. 315 by 110 dialog
// units: the warning icon at the top left, the message beside it and the
// details below in a read-only text box that scrolls sideways. It centres
// itself on its owner and takes the owner's title followed by " Warning" as
// its caption; OK and Cancel hide it. The program keeps one, owned by the
// main window, made at the first failure.
#include <QDialog>

class QLabel;
class QPlainTextEdit;

class CQuenvarRefreshErrorDlg : public QDialog {
    Q_OBJECT

public:
    explicit CQuenvarRefreshErrorDlg(QWidget* owner);

    void SetTexts(const QString& message, const QString& details);
    QString Message() const;
    QString Details() const;

private:
    QLabel* m_message;
    QPlainTextEdit* m_details;
};

// Installs the window behind the refresh warning hook (orders/portal).
void RegisterRefreshErrorDialog();
