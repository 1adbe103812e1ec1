/*
 * Runs a classroom test server in the foreground until a signal stops it. The options are checked
 * first, then the session is made, then the HTTP server that works on it starts listening, and
 * each of these steps can end the command with a message. Events of the session are written to
 * standard output as tab-separated lines, while warnings and errors go to standard error. A stop
 * signal travels as one byte through a socket pair into the event loop, where the session is
 * stopped before the loop quits.
 */
#include "ServeCommand.h"

#include "BrowserServer.h"
#include "CliCommon.h"
#include "browser/BrowserSession.h"
#include "data/DbError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tobrin::cli {

namespace {

// The write end of the pipe that turns a stop signal into an event of the loop.
int g_stopWrite = -1;

// Runs in signal context, where only a few system calls such as write() are allowed; Qt calls,
// locks or memory allocation could deadlock here. It therefore only sends a byte and leaves the
// real work to the notifier in runServe(). The result is dropped because the handler could do
// nothing about a failure.
void stopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopWrite, &byte, 1);
}

// A student's identification as one field of a line: no control character
// (a tab or a line break) breaks the line apart.
QString field(const QString& s) {
    QString out = s;
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    return out;
}

} // namespace

int runServe(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Give a test to the browsers of the classroom network until stopped (SIGTERM).\n"
        "Prints the address to type and the join code, then one line per event: joined, "
        "answered, finished."));
    parser.addHelpOption();
    const QCommandLineOption test(QStringLiteral("test"), QStringLiteral("The test to give."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption exam(QStringLiteral("exam"),
                                  QStringLiteral("An actual exam (a practice test otherwise)."));
    const QCommandLineOption bind(
        QStringLiteral("bind"),
        QStringLiteral("The address to serve on (this machine's network address otherwise; "
                       "0.0.0.0 for every interface)."),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("The port (0, the default, for a free one)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption cert(QStringLiteral("tls-cert"),
                                  QStringLiteral("Serve HTTPS only, with this certificate (PEM)."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption key(QStringLiteral("tls-key"),
                                 QStringLiteral("The certificate's private key (PEM)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption dataDir = dataDirOption();
    const QCommandLineOption server = resultsServerOption();
    parser.addOptions({test, exam, bind, port, cert, key, dataDir, server});
    parser.addPositionalArgument(QStringLiteral("serve"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The question-bank file."));
    parser.process(arguments);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2)
        parser.showHelp(2);

    web::ListenOptions listen;
    // Only numeric addresses are understood, as QHostAddress looks up no names: "localhost" gives
    // a null address and is refused. Without --bind the default of ListenOptions stays.
    if (parser.isSet(bind)) {
        listen.address = QHostAddress(parser.value(bind));
        if (listen.address.isNull()) {
            err << "Not a network address: " << parser.value(bind) << Qt::endl;
            return 2;
        }
    }
    // toUShort() also checks the range: 65535 is accepted, while 70000, -1 and "http" clear
    // portOk. A missing --port passes as the option's default "0".
    bool portOk = false;
    listen.port = parser.value(port).toUShort(&portOk);
    if (!portOk) {
        err << "Not a port number: " << parser.value(port) << Qt::endl;
        return 2;
    }
    // True when exactly one of the two is given. Both mean HTTPS, and neither leaves the two file
    // names empty.
    if (parser.isSet(cert) != parser.isSet(key)) {
        err << "HTTPS needs both --tls-cert and --tls-key." << Qt::endl;
        return 2;
    }
    listen.certificateFile = parser.value(cert);
    listen.keyFile = parser.value(key);

    // Declared outside the try block so that the session outlives it; the block is there to turn a
    // DbError during the setup into exit code 1.
    std::unique_ptr<browser::BrowserSession> session;
    try {
        browser::SessionSetup setup;
        setup.paths = pathsWithResults(parser.value(dataDir), parser.value(server));
        setup.bankPath = args.at(1);
        setup.test = parser.value(test);
        setup.exam = parser.isSet(exam);
        session = std::make_unique<browser::BrowserSession>(setup);
    } catch (const DbError& e) {
        err << e.message() << Qt::endl;
        return 1;
    }

    // The server works on the session by reference. Being declared later, it is destroyed first,
    // so this order has to stay.
    web::BrowserServer http(*session);
    // listen() returns the reason for a failure, and an empty string means it succeeded.
    const QString why = http.listen(listen);
    if (!why.isEmpty()) {
        err << why << Qt::endl;
        return 1;
    }

    int pipe[2];
    // SOCK_CLOEXEC keeps both ends from being inherited by programs this process might start.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe) != 0) {
        err << "Cannot watch for the stop signal." << Qt::endl;
        return 1;
    }
    // Has to be set before the handlers are installed below, or an early signal would write to -1
    // and be lost.
    g_stopWrite = pipe[1];
    QSocketNotifier stopNotifier(pipe[0], QSocketNotifier::Read);
    // Called from the event loop, not from the signal handler, so Qt and the session may be used
    // here. Its references to locals hold because the loop runs only within this function.
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(pipe[0], &byte, 1);
        // No new joins and no more requests: the takings stay as they are,
        // unfinished, as a station that was switched off leaves them.
        session->stop();
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = stopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal carry on where possible, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    // Installed before the address is printed, so a program that waits for that line can send
    // SIGTERM at once. A signal that comes before exec() is kept as a byte in the socket and acted
    // on when the loop starts.
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    // Qt::endl flushes each line, which a program reading through a pipe needs to see it
    // immediately.
    out << "address\t" << http.url().toString() << Qt::endl;
    out << "join code\t" << session->joinCode() << Qt::endl;
    if (!http.encrypted())
        err << "Answers cross the network unencrypted: give --tls-cert and --tls-key to serve "
               "HTTPS."
            << Qt::endl;

    // The callback keeps a reference to out, which is declared before the session and so outlives
    // it.
    session->onEvent([&out](const browser::SessionEvent& e) {
        switch (e.kind) {
        case browser::SessionEvent::Kind::Joined:
            out << "joined\t" << field(e.studentId) << Qt::endl;
            break;
        case browser::SessionEvent::Kind::Answered:
            out << "answered\t" << field(e.studentId) << '\t' << e.dbq << Qt::endl;
            break;
        case browser::SessionEvent::Kind::Finished:
            out << "finished\t" << field(e.studentId) << '\t' << e.score << Qt::endl;
            break;
        }
    });

    const int code = QCoreApplication::exec();
    ::close(pipe[0]);
    ::close(pipe[1]);
    // A signal arriving after this writes to -1 and simply fails, rather than reaching some other
    // file that was given the closed number.
    g_stopWrite = -1;
    return code;
}

} // namespace tobrin::cli
