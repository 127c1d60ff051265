#pragma once
// A dialog's control by its control id (its object name); a failure when
// there is none.
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

template <class T>
T* Control(QWidget& dialog, int id) {
    T* control = dialog.findChild<T*>(QString::number(id));
    EXPECT_TRUE(control) << id;
    return control;
}
