#pragma once
// CTreePropSheet: a modal property sheet whose pages are picked from a tree.
// The tree on the left lists the page captions (no images); on the right the
// current page's caption stands above the page; OK and Cancel close the
// sheet. A page is a plain widget whose window title is its caption. A page
// is shown, and so told it is shown, only when the operator picks it (the
// first page when the sheet opens): pages never picked stay untouched.
#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QStackedWidget;
class QTreeWidget;

class CTreePropSheet : public QDialog {
    Q_OBJECT
public:
    explicit CTreePropSheet(const QString& caption, QWidget* parent = nullptr);

    // Adds a page at the end of the tree; the sheet takes ownership.
    void AddPage(QWidget* page);
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    QWidget* Page(int index) const { return m_pages.at(static_cast<std::size_t>(index)); }
    int ActiveIndex() const;
    // Shows the page with this index; ignored out of range.
    void SetActivePage(int index);
    QTreeWidget* Tree() const { return m_tree; }
    QString PageCaption() const;

signals:
    // The page at this index was shown for the first time.
    void pageOpened(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Activate(int index);

    QTreeWidget* m_tree;
    QLabel* m_caption;
    QStackedWidget* m_stack;
    std::vector<QWidget*> m_pages;
    std::vector<bool> m_opened;
};
