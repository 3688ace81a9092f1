// The program a designer starts: the main window, and the event loop until End.
#include "form1.h"
#include "worker_pool.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program ends through End or by closing the main window; closing a
    // graph window only brings the main window back.
    QApplication::setQuitOnLastWindowClosed(false);
    // The sweep's workers, one per hardware thread, for every run of the session.
    bypass::WorkerPool workers(bypass::hardwareThreadCount());
    bypass::Form1 form1;
    form1.setWorkerPool(&workers);
    form1.show();
    return QApplication::exec();
}
