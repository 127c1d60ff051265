#pragma once
// "New Template Design": which kind of template New makes, an order item
// strip (kind 11) or an order header (kind 12).
#include <QDialog>

#include <optional>

class CDesignNewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDesignNewDlg(QWidget* parent = nullptr);
    // The kind chosen; none after Cancel.
    std::optional<int> Kind() const { return m_kind; }

private:
    void Choose(int kind);
    std::optional<int> m_kind;
};

// Shows the dialog; the chosen kind, or none when cancelled.
std::optional<int> RunNewTemplateDialog(QWidget* parent);
