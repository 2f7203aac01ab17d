// The bare reference program: a 1012 x 860 window with twenty decoded 200 x 200 pictures.
#include "baseline_window.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TBaselineWindow window;
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           window.screen()->availableGeometry()));
    window.show();
    return app.exec();
}
