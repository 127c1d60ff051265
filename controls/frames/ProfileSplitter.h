#pragma once
// A splitter whose pane sizes are kept in the profile: a vertical splitter
// has rows ("Row%d Size", "Row%d Minumum"), a horizontal one columns
// ("Col%d Size", "Col%d Minumum"); the key names keep the profile's spelling.
// It tells its owner about every layout change through layoutChanged().
#include <QSplitter>

class ProfileSplitter : public QSplitter {
    Q_OBJECT

public:
    explicit ProfileSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Restores each pane in turn from the section; stops at the first pane
    // without both keys and returns false (earlier panes keep what they
    // got); true when every pane was found.
    bool RestoreLayout(const QString& section);
    void SaveLayout(const QString& section) const;

signals:
    void layoutChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
