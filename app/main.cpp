// The program a designer starts: the main window, and the event loop until End.
#include "form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program ends through End or by closing the main window; closing a
    // graph window only brings the main window back.
    QApplication::setQuitOnLastWindowClosed(false);
    bypass::Form1 form1;
    form1.show();
    return QApplication::exec();
}
