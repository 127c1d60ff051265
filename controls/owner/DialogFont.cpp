#include "controls/owner/DialogFont.h"

#include <QFont>
#include <QGuiApplication>

QString GetDialogFontName() {
    static const QString face = [] {
        const QString name = QStringLiteral("MS Shell Dlg 2");
        // A substitution set up elsewhere (a font configuration that does
        // know the name) is kept.
        if (QFont::substitutes(name).isEmpty())
            QFont::insertSubstitution(name, QGuiApplication::font().family());
        return name;
    }();
    return face;
}
