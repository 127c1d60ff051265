#include "app/ui/StandInScreens.h"

#include <QLabel>

StandInScreen::StandInScreen(int menuId, const QString& text) : m_menuId(menuId) {
    auto* label = new QLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // The frame paints no background of its own.
    label->setAutoFillBackground(true);
    setCentralWidget(label);
}
