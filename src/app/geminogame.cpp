// Gemino Game: a memory (pairs) card game. The program entry sets up the application,
// creates the main window and runs the event loop until the window is closed.
#include "gemino_application.h"
#include "unit_geminogame.h"

#include <QScreen>
#include <QStyle>

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    auto window = std::make_unique<TForm_Gemino>();
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                            window->screen()->availableGeometry()));
    window->show();
    const int result = app.exec();
    window.reset(); // the window's destruction writes the settings
    return result;
}
