// Writes through Qt the ways the programs do, so the injector's test can check that it sees
// every step: iofault_probe qfile|qsavefile|qtemporaryfile|pdf|print FOLDER.
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: iofault_probe qfile|qsavefile|qtemporaryfile|pdf|print FOLDER\n");
        return 2;
    }
    const std::string how = argv[1];
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const QByteArray bytes(100, 'x');
    if (how == "qfile") {
        QFile f(dir + "/qfile.txt");
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush() ? 0 : 1;
    }
    if (how == "qsavefile") {
        QSaveFile f(dir + "/qsavefile.txt");
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit() ? 0 : 1;
    }
    if (how == "qtemporaryfile") {
        QTemporaryFile f(dir + "/qtemp.XXXXXX");
        return f.open() && f.write(bytes) == bytes.size() && f.flush() ? 0 : 1;
    }
    QPrinter printer;
    if (how == "pdf") {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir + "/probe.pdf");
    } else if (how == "print") {
        // A queue that need not exist: the job's file is written before it is handed on.
        printer.setPrinterName(QStringLiteral("iofault-probe"));
    } else {
        return 2;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        return 1;
    }
    painter.drawText(100, 100, QStringLiteral("probe"));
    return painter.end() ? 0 : 1;
}
