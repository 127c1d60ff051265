// The Quenvar workstation. For now the main window is a bare frame; the
// screens arrive with the application shell.
#include <QApplication>
#include <QMainWindow>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevamont"));
    QApplication::setApplicationName(QStringLiteral("Quenvar"));

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Quenvar"));
    auto* label = new QLabel(QStringLiteral("No job open"), &frame);
    label->setAlignment(Qt::AlignCenter);
    frame.setCentralWidget(label);
    frame.resize(1024, 768);
    frame.show();
    return app.exec();
}
