// A CUPS scheduler of the tests' own: cupsd started by hand, not by the
// system's service manager, with its configuration, spool, cache and logs in
// a private folder, listening only on the domain socket that CUPS_SERVER
// names (the test main sets it), and stopped again when this object goes.
// Its queues print on the virtual PDF printer of cups-pdf.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace bypass::print_test {

class CupsServer {
  public:
    CupsServer() = default;
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Why no such server can run here (a missing program, or not running as
    // root, which cups-pdf needs); empty when it can.
    static QString unavailableReason();

    // Starts the scheduler and waits, a bounded time, until it answers.
    // Returns what went wrong, or nothing.
    QString start();
    // Adds a queue on the virtual PDF printer, accepting jobs.
    QString addPdfQueue(const QString& queue);

    struct ToolRun {
        bool ok;
        QString output;
    };
    // One of the CUPS command-line programs, run against this server.
    ToolRun tool(const QString& program, const QStringList& arguments) const;
    // The default destination as "lpstat -d" reports it; empty when none.
    QString defaultDestination() const;
    // Waits, a bounded time, until queue has no job left to print and count
    // PDF files whose names start with title have appeared; returns those found.
    QStringList waitForPdfs(const QString& queue, const QString& title, int count) const;
    // Where cups-pdf files the PDF of a job whose user has no account.
    static QString anonymousPdfFolder();
    // The scheduler's error log, for failure messages.
    QString errorLog() const;

  private:
    QString folder_;
    QProcess cupsd_;
};

} // namespace bypass::print_test
