#pragma once
// The file and colour choosers of the template dialogs, behind replaceable
// hooks: the program uses QFileDialog and QColorDialog, tests answer
// without a window.
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct FileChoice {
    QWidget* parent = nullptr;
    QString title;
    QString folder;        // where the dialog starts
    QStringList filters;   // Qt name filters, in order
    QString defaultSuffix; // without the dot; empty for none
    bool save = false;     // a save dialog (asks before overwriting), else an open one
};

// The chosen file's full path; empty when cancelled.
using FileChooser = std::function<QString(const FileChoice&)>;
// Puts chooser in front and returns the one it replaced; an empty one brings
// the QFileDialog back.
FileChooser SetFileChooser(FileChooser chooser);
QString ChooseFile(const FileChoice& choice);

// True with the chosen colour; false when cancelled.
using ColorChooser = std::function<bool(QWidget* parent, const QColor& initial, QColor& chosen)>;
ColorChooser SetColorChooser(ColorChooser chooser);
bool ChooseColor(QWidget* parent, const QColor& initial, QColor& chosen);
