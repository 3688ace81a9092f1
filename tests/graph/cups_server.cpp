/*
 * Runs a private CUPS scheduler for print tests and collects the PDFs its cups-pdf queue produces.
 * The socket named by CUPS_SERVER ties everything together: the scheduler listens on it, its files
 * go into a folder beside it, and the command line tools inherit the variable and so reach this
 * scheduler. The calls build on each other: unavailableReason() tells whether it can work here,
 * start() brings the scheduler up, addPdfQueue() gives it a printer, and waitForPdfs() waits for
 * the output of printed jobs. The first three report trouble as text, and an empty string means
 * success.
 */
#include "tests/graph/cups_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>

#include <sys/prctl.h>
#include <sys/stat.h>

#include <csignal>
#include <unistd.h>

namespace bypass::print_test {

namespace {

// In milliseconds, applied once to a tool's start and again to its finish.
constexpr int toolTimeoutMs = 30000;

QString findProgram(const QString& name) {
    // The administration programs live in sbin, often outside a user's PATH.
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty()) {
        // A lookup with a list of folders searches only those, so the PATH has to be tried first
        // on its own. The result is empty when both lookups fail.
        path = QStandardPaths::findExecutable(
            name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    }
    return path;
}

// An unset variable gives an empty path, which unavailableReason() turns down.
QString socketPath() {
    return QFile::decodeName(qgetenv("CUPS_SERVER"));
}

bool writeFile(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // The stream is a temporary that hands its text to the file when it is destroyed at the end of
    // this statement. Only then can the flush below tell whether everything was written.
    QTextStream(&file) << text;
    return file.flush();
}

const QString cupsPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");

} // namespace

// Stopping can take up to 15 seconds: ten for the scheduler to end by itself on the terminate
// signal, then five more after a kill. A scheduler that never started, or has already stopped, is
// skipped.
CupsServer::~CupsServer() {
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(5000);
        }
    }
}

QString CupsServer::unavailableReason() {
    for (const char* program : {"cupsd", "lpadmin", "lpinfo", "lpstat", "pdftoppm"}) {
        if (findProgram(QString::fromLatin1(program)).isEmpty()) {
            return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program));
        }
    }
    if (!QFileInfo::exists(cupsPdfBackend)) {
        return QStringLiteral("the cups-pdf backend (printer-driver-cups-pdf) is not installed");
    }
    if (geteuid() != 0) {
        return QStringLiteral("cups-pdf works only under a scheduler started as root");
    }
    // CUPS takes a value with a leading slash as a socket's path and others as a host name.
    // Without this check the tools could reach another scheduler, and addPdfQueue() would add its
    // queue there.
    if (!socketPath().startsWith(QLatin1Char('/'))) {
        return QStringLiteral("CUPS_SERVER does not name a private socket");
    }
    return QString();
}

QString CupsServer::start() {
    // Set before anything can fail, because errorLog() builds its path from it. A socket
    // /tmp/x/sock gives the folder /tmp/x/cupsd.
    folder_ = QFileInfo(socketPath()).absolutePath() + QStringLiteral("/cupsd");
    const QDir folder(folder_);
    // mkpath also makes missing parents and accepts folders that exist already, so the first round
    // creates the main folder too.
    for (const char* sub : {"conf", "spool", "tmp", "cache", "state", "log"}) {
        if (!folder.mkpath(QString::fromLatin1(sub))) {
            return QStringLiteral("cannot make %1/%2").arg(folder_, QString::fromLatin1(sub));
        }
    }
    // Filters run as the scheduler's unprivileged user and keep their
    // temporary files here, so it is open to all, like /tmp.
    if (::chmod(QFile::encodeName(folder.filePath(QStringLiteral("tmp"))).constData(), 01777) !=
        0) {
        return QStringLiteral("cannot open the scheduler's temporary folder to its filters");
    }

    // Nothing is shared or announced, and anyone on the private socket may
    // administer the server.
    const QString cupsdConf = QStringLiteral("LogLevel info\n"
                                             "Listen %1\n"
                                             "Browsing No\n"
                                             "DefaultShared No\n"
                                             "WebInterface No\n"
                                             "DefaultAuthType None\n"
                                             "<Location />\n"
                                             "  Order allow,deny\n"
                                             "  Allow all\n"
                                             "</Location>\n"
                                             "<Policy default>\n"
                                             "  <Limit All>\n"
                                             "    Order deny,allow\n"
                                             "  </Limit>\n"
                                             "</Policy>\n")
                                  .arg(socketPath());
    // arg() replaces every %1 at once, so all these paths lie under the test's folder and the
    // system's own configuration, spool and logs stay out of use.
    const QString filesConf = QStringLiteral("ServerRoot %1/conf\n"
                                             "RequestRoot %1/spool\n"
                                             "TempDir %1/tmp\n"
                                             "CacheDir %1/cache\n"
                                             "StateDir %1/state\n"
                                             "ErrorLog %1/log/error_log\n"
                                             "AccessLog %1/log/access_log\n"
                                             "PageLog %1/log/page_log\n"
                                             "Printcap %1/printcap\n")
                                  .arg(folder_);
    const QString cupsdConfPath = folder.filePath(QStringLiteral("conf/cupsd.conf"));
    const QString filesConfPath = folder.filePath(QStringLiteral("conf/cups-files.conf"));
    // Both files must be complete before the scheduler starts, since it reads them on the way up.
    if (!writeFile(cupsdConfPath, cupsdConf) || !writeFile(filesConfPath, filesConf)) {
        return QStringLiteral("cannot write the scheduler's configuration");
    }

    // Errors and normal output come back as one text, which the message about an early stop below
    // quotes.
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // Should the test process die before it can stop the scheduler, the
    // scheduler goes with it instead of staying behind.
    cupsd_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With -f the scheduler stays in the foreground. Otherwise it would detach itself, and the
    // process watched and terminated here would no longer be the scheduler.
    cupsd_.start(findProgram(QStringLiteral("cupsd")),
                 {QStringLiteral("-f"), QStringLiteral("-c"), cupsdConfPath, QStringLiteral("-s"),
                  filesConfPath});
    if (!cupsd_.waitForStarted(10000)) {
        return QStringLiteral("cupsd did not start: %1").arg(cupsd_.errorString());
    }
    // The scheduler answers once it has read its configuration and opened its socket.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The wait does two jobs: it spaces the attempts 100 ms apart and notices a scheduler that
        // has given up, for instance over its configuration, without sitting out all the attempts.
        if (cupsd_.waitForFinished(100)) {
            return QStringLiteral("cupsd stopped: %1\n%2")
                .arg(QString::fromLocal8Bit(cupsd_.readAll()), errorLog());
        }
        if (tool(QStringLiteral("lpstat"), {QStringLiteral("-r")})
                .output.contains(QStringLiteral("scheduler is running"))) {
            return QString();
        }
    }
    return QStringLiteral("cupsd did not answer within 10 s\n%1").arg(errorLog());
}

// Needs a running scheduler, as both tools talk to it.
QString CupsServer::addPdfQueue(const QString& queue) {
    // The model name of cups-pdf's printer description, as this server lists it.
    const ToolRun models = tool(QStringLiteral("lpinfo"), {QStringLiteral("-m")});
    QString model;
    for (const QString& line : models.output.split(QLatin1Char('\n'))) {
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        // A name with the exact ending wins wherever it stands in the list. Any other CUPS-PDF
        // name is taken only while nothing has been found, so the first of those serves as the
        // fallback.
        if (name.endsWith(QStringLiteral("CUPS-PDF_opt.ppd")) ||
            (model.isEmpty() && name.contains(QStringLiteral("CUPS-PDF")))) {
            model = name;
        }
    }
    if (model.isEmpty()) {
        return QStringLiteral("no cups-pdf printer description in \"lpinfo -m\":\n%1")
            .arg(models.output);
    }
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, while before
    // it lpadmin would read it as a request for encryption.
    const ToolRun added =
        tool(QStringLiteral("lpadmin"),
             {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
              QStringLiteral("cups-pdf:/"), QStringLiteral("-m"), model});
    if (!added.ok) {
        return QStringLiteral("lpadmin could not add %1: %2").arg(queue, added.output);
    }
    return QString();
}

// Runs one tool to its end and returns its combined output even on failure, so callers can quote
// what it said. A tool that outlasts its time is killed when the QProcess goes out of scope.
CupsServer::ToolRun CupsServer::tool(const QString& program, const QStringList& arguments) const {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(findProgram(program), arguments);
    const bool finished =
        process.waitForStarted(toolTimeoutMs) && process.waitForFinished(toolTimeoutMs);
    const QString output = QString::fromLocal8Bit(process.readAll());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return {finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            output};
}

QString CupsServer::defaultDestination() const {
    // "system default destination: NAME", or "no system default destination".
    const QString output = tool(QStringLiteral("lpstat"), {QStringLiteral("-d")}).output.trimmed();
    const QString prefix = QStringLiteral("system default destination: ");
    return output.startsWith(prefix) ? output.mid(prefix.size()).trimmed() : QString();
}

// Returns full paths sorted by name. When time runs out it returns what is there, perhaps fewer
// than count, so the caller has to check the number.
QStringList CupsServer::waitForPdfs(const QString& queue, const QString& title, int count) const {
    const QDir folder(anonymousPdfFolder());
    // The title becomes part of a wildcard filter, so a *, ? or [ in it would act as a pattern.
    const QStringList pattern{title + QStringLiteral("*.pdf")};
    QStringList found;
    // Each job goes through the filters and Ghostscript; a minute is ample.
    for (int attempt = 0; attempt < 600; ++attempt) {
        found = folder.entryList(pattern, QDir::Files, QDir::Name);
        const bool queueEmpty = tool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue})
                                    .output.trimmed()
                                    .isEmpty();
        // Neither condition is enough alone: a PDF can appear in the folder while its job is still
        // writing it, and the queue is also empty before a job has arrived.
        if (queueEmpty && found.size() >= count) {
            break;
        }
        QThread::msleep(100);
    }
    for (QString& name : found) {
        name = folder.filePath(name);
    }
    return found;
}

// Reads the system-wide cups-pdf configuration, not one from the test's folder. Commented-out
// entries do not match, the last matching line wins, and a file that cannot be opened leaves the
// default.
QString CupsServer::anonymousPdfFolder() {
    // cups-pdf's own default, unless its configuration names another.
    QString folder = QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        QTextStream lines(&conf);
        while (!lines.atEnd()) {
            const QString line = lines.readLine().trimmed();
            if (line.startsWith(QStringLiteral("AnonDirName "))) {
                folder = line.section(QLatin1Char(' '), 1).trimmed();
            }
        }
    }
    return folder;
}

// Gives an empty text when there is no log yet, so it can be added to a failure message at any
// point after start() has set the folder.
QString CupsServer::errorLog() const {
    QFile log(folder_ + QStringLiteral("/log/error_log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

} // namespace bypass::print_test
