#pragma once
#include <QString>

class QWidget;

// Lets the operator pick a folder (folders only), starting at initialFolder.
// Returns initialFolder when the operator cancels.
QString BrowseForFolder(QWidget* parent, const QString& initialFolder, const QString& title);
