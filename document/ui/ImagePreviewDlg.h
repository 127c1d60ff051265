#pragma once
// CImagePreviewDlg: the operator picks which stored size of an image type
// is used for previews (the type's draft size). The dialog is given the
// type's stored sizes and the current draft size; the caller stores the
// chosen size on OK.
#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QListWidget;

class CImagePreviewDlg : public QDialog {
    Q_OBJECT
public:
    // sizes: the type's stored sizes in KB, ascending; currentSize: the
    // draft size in KB, 0 for the thumbnail (also when none is set).
    CImagePreviewDlg(const QList<int>& sizes, int currentSize, QWidget* parent = nullptr);

    // The size chosen on OK in KB (0: the thumbnail); 0 until then.
    int GetChosenSize() const { return m_chosenSize; }

    QListWidget* SizeList() const { return m_list; }

public slots:
    void accept() override;

private:
    void UpdateOkButton();

    QListWidget* m_list = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    int m_chosenSize = 0;
};
