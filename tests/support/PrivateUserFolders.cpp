#include "tests/support/PrivateUserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

PrivateUserFolders::PrivateUserFolders() {
    if (!m_root.isValid()) {
        std::fprintf(stderr, "No temporary folder for the test's settings: %s\n", qPrintable(m_root.errorString()));
        std::exit(1); // never fall back on the real home
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const QString folder = m_root.filePath(QString::fromLatin1(variable).toLower());
        QDir().mkpath(folder);
        qputenv(variable, QFile::encodeName(folder));
    }
}

void PrivateUserFolders::NameApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("Brevamont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quenvar"));
}
