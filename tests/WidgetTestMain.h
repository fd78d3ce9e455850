#pragma once

#include "view/QtWidgetGL.h"

#include <QApplication>
#include <QtTest>

// The main of a test that shows widgets: set up as the program sets itself up (the GL format
// before the application object, the program's name, which titles read), with Qt's own file
// dialogs, which a test can answer.
#define CORVANA_WIDGET_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QtWidgetGL::prepareApplication();                                                          \
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);                                   \
        QApplication app(argc, argv);                                                              \
        QApplication::setApplicationName(QStringLiteral("Corvana v10"));                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
